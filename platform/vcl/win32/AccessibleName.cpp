#include "AccessibleName.h"

#include <oleacc.h>

#include <utility>

#include "Win32Windows.h"

namespace Native {

namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's proxy for the client, with another name for the client itself; every
// other question goes to the proxy as asked.
class TNamedClient final : public IAccessible {
 public:
  TNamedClient(IAccessible* proxy, std::function<std::wstring()> name) : FProxy(proxy), FName(std::move(name)) {}
  TNamedClient(const TNamedClient&) = delete;
  TNamedClient& operator=(const TNamedClient&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FCount)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = InterlockedDecrement(&FCount);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }

  // IDispatch: the proxy's type information; scripting clients calling through Invoke
  // reach the proxy's own members.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return FProxy->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return FProxy->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    return FProxy->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) override {
    return FProxy->Invoke(id, iid, locale, flags, params, result, exception, argError);
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child)) return FProxy->get_accName(child, name);
    if (!name) return E_POINTER;
    const std::wstring text = FName();
    if (text.empty()) return FProxy->get_accName(child, name);
    *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return FProxy->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return FProxy->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return FProxy->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return FProxy->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return FProxy->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return FProxy->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return FProxy->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return FProxy->get_accHelp(child, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return FProxy->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return FProxy->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return FProxy->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return FProxy->get_accSelection(children); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return FProxy->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return FProxy->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    return FProxy->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return FProxy->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return FProxy->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return FProxy->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return FProxy->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return FProxy->put_accValue(child, value);
  }

 private:
  ~TNamedClient() { FProxy->Release(); }

  IAccessible* FProxy;  // owned reference
  std::function<std::wstring()> FName;
  LONG FCount = 1;
};

bool gNamedObjectsAllowed = true;

}  // namespace

void SetNamedObjectsAllowed(bool allowed) { gNamedObjectsAllowed = allowed; }

LRESULT NamedClientObject(HWND window, WPARAM wParam, std::function<std::wstring()> name) {
  if (!gNamedObjectsAllowed) return 0;
  using TCreateStd = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
  using TLresultFromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
  static const auto createStd = SystemFunction<TCreateStd>(L"oleacc.dll", "CreateStdAccessibleObject");
  static const auto lresultFromObject = SystemFunction<TLresultFromObject>(L"oleacc.dll", "LresultFromObject");
  if (!createStd || !lresultFromObject) return 0;
  IAccessible* proxy = nullptr;
  if (FAILED(createStd(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&proxy))) || !proxy) {
    return 0;
  }
  auto* named = new TNamedClient(proxy, std::move(name));
  const LRESULT result = lresultFromObject(__uuidof(IAccessible), wParam, named);
  named->Release();  // the result holds its own reference
  return result > 0 ? result : 0;
}

}  // namespace Native
