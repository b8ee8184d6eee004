#include "AccessibleName.h"

#include <oleacc.h>
#include <servprov.h>

#include <utility>

#include "Win32Windows.h"

namespace Native {

namespace {

// The type is tested first because lVal has meaning only for VT_I4. For example, VT_I4 with 0 is
// the object itself, while VT_I4 with 3 is a child element.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// One of the proxy's other interfaces, if it has it (an owned reference), else null.
template <typename TInterface>
TInterface* InterfaceOf(IUnknown* proxy, REFIID iid) {
  void* found = nullptr;
  if (FAILED(proxy->QueryInterface(iid, &found))) return nullptr;
  return static_cast<TInterface*>(found);
}

// The system's proxy for the client, with another name for the client itself; every
// other question goes to the proxy as asked. The proxy's other interfaces (those
// UI Automation and screen readers use: IEnumVARIANT for the children, IOleWindow for
// the window, IServiceProvider by which UI Automation knows a system proxy, and
// IAccIdentity) are answered when the proxy answers them, each by this one object,
// which hands the calls on: every interface of it leads back to it, as COM asks of one
// object, and none to the proxy behind it.
class TNamedClient final : public IAccessible,
                           public IEnumVARIANT,
                           public IOleWindow,
                           public IServiceProvider,
                           public IAccIdentity {
 public:
  TNamedClient(IAccessible* proxy, std::function<std::wstring()> name)
      : FProxy(proxy),
        FChildren(InterfaceOf<IEnumVARIANT>(proxy, __uuidof(IEnumVARIANT))),
        FWindow(InterfaceOf<IOleWindow>(proxy, __uuidof(IOleWindow))),
        FServices(InterfaceOf<IServiceProvider>(proxy, __uuidof(IServiceProvider))),
        FIdentity(InterfaceOf<IAccIdentity>(proxy, IID_IAccIdentity)),
        FName(std::move(name)) {}
  TNamedClient(const TNamedClient&) = delete;
  TNamedClient& operator=(const TNamedClient&) = delete;

  // IUnknown, of every interface
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
    } else if (iid == __uuidof(IEnumVARIANT) && FChildren) {
      *object = static_cast<IEnumVARIANT*>(this);
    } else if (iid == __uuidof(IOleWindow) && FWindow) {
      *object = static_cast<IOleWindow*>(this);
    } else if (iid == __uuidof(IServiceProvider) && FServices) {
      *object = static_cast<IServiceProvider*>(this);
    } else if (iid == IID_IAccIdentity && FIdentity) {
      *object = static_cast<IAccIdentity*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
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
    // With no text to offer, the proxy's own name stands.
    if (text.empty()) return FProxy->get_accName(child, name);
    *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // The caller owns the returned BSTR; a null one means the allocation failed.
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
  // This does not touch FName, so reading the client's name afterwards still gives the callback's
  // text unless that is empty.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return FProxy->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return FProxy->put_accValue(child, value);
  }

  // IEnumVARIANT: the proxy's walk through the children; a copy of it is the proxy's.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* children, ULONG* fetched) override {
    return FChildren->Next(count, children, fetched);
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return FChildren->Skip(count); }
  HRESULT STDMETHODCALLTYPE Reset() override { return FChildren->Reset(); }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override { return FChildren->Clone(copy); }

  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override { return FWindow->GetWindow(window); }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override { return FWindow->ContextSensitiveHelp(enter); }

  // IServiceProvider: the proxy's services; where one is the proxy itself, it is this
  // object instead.
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    const HRESULT result = FServices->QueryService(service, iid, object);
    if (FAILED(result) || !*object) return result;
    if (IsProxy(static_cast<IUnknown*>(*object))) {
      static_cast<IUnknown*>(*object)->Release();
      *object = nullptr;
      return QueryInterface(iid, object);
    }
    return result;
  }

  // IAccIdentity: the proxy's, which names the window and the child.
  HRESULT STDMETHODCALLTYPE GetIdentityString(DWORD child, BYTE** identity, DWORD* length) override {
    return FIdentity->GetIdentityString(child, identity, length);
  }

 private:
  ~TNamedClient() {
    for (IUnknown* other : {static_cast<IUnknown*>(FChildren), static_cast<IUnknown*>(FWindow),
                            static_cast<IUnknown*>(FServices), static_cast<IUnknown*>(FIdentity)}) {
      if (other) other->Release();
    }
    FProxy->Release();
  }

  // Whether `object` is the proxy behind this object, by COM's identity: its IUnknown.
  bool IsProxy(IUnknown* object) const {
    IUnknown* identity = nullptr;
    IUnknown* proxy = nullptr;
    const bool same = SUCCEEDED(object->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&identity))) &&
                      SUCCEEDED(FProxy->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&proxy))) &&
                      identity == proxy;
    if (identity) identity->Release();
    if (proxy) proxy->Release();
    return same;
  }

  IAccessible* FProxy;  // owned references, the other interfaces null where the proxy has none
  IEnumVARIANT* FChildren;
  IOleWindow* FWindow;
  IServiceProvider* FServices;
  IAccIdentity* FIdentity;
  std::function<std::wstring()> FName;
  // Starts with the creator's reference, which NamedClientObject gives up.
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
  const LRESULT result = lresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(named));
  named->Release();  // the result holds its own reference
  return result > 0 ? result : 0;
}

}  // namespace Native
