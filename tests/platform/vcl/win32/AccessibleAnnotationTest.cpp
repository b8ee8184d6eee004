// The main form's common controls named through the system's Dynamic Annotation, with a
// stand-in for the system's service that notes what the program asks of it: each
// control's window, its client object (OBJID_CLIENT, CHILDID_SELF), the name property
// and the name, set once; a new caption sets the new name, the same caption nothing; and
// every name is cleared when its window goes. Where a window is annotated, its client
// object is the system's own proxy, whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

#include "AccessibleAnnotation.h"
#include "MainFormShown.h"
#include "TApplication.h"
#include "TestDesktop.h"
#include "Unit1.h"
#include "Win32Windows.h"

namespace {

// What the program asked of the service, in order.
struct Call {
  std::string what;  // "set" or "clear"
  HWND window;
  DWORD object;
  DWORD child;
  std::vector<GUID> properties;
  std::wstring text;
};

// A service that takes every name and notes each call; it is not counted, the test owns it.
class RecordingService final : public IAccPropServices {
 public:
  std::vector<Call> calls;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == IID_IAccPropServices) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND window, DWORD object, DWORD child, MSAAPROPID property,
                                           LPCWSTR text) override {
    calls.push_back({"set", window, object, child, {property}, text ? text : L"(null)"});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND window, DWORD object, DWORD child, const MSAAPROPID* properties,
                                           int count) override {
    calls.push_back({"clear", window, object, child, std::vector<GUID>(properties, properties + count), L""});
    return S_OK;
  }

  // Nothing else is the program's to ask.
  HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return Unasked(); }
  HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                          AnnoScope) override {
    return Unasked();
  }
  HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return Unasked(); }
  HRESULT STDMETHODCALLTYPE SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return Unasked(); }
  HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                              AnnoScope) override {
    return Unasked();
  }
  HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return Unasked(); }
  HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
    return Unasked();
  }
  HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return Unasked(); }
  HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return Unasked(); }
  HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                               AnnoScope) override {
    return Unasked();
  }
  HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return Unasked(); }
  HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return Unasked(); }
  HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override {
    return Unasked();
  }

  // The calls of one kind for the window.
  std::vector<Call> Of(const std::string& what, HWND window) const {
    std::vector<Call> found;
    for (const Call& call : calls)
      if (call.what == what && call.window == window) found.push_back(call);
    return found;
  }

 private:
  HRESULT Unasked() {
    calls.push_back({"unexpected", nullptr, 0, 0, {}, L""});
    return E_NOTIMPL;
  }
};

std::wstring NameOf(IAccessible* object) {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (FAILED(object->get_accName(self, &name)) || !name) return L"(no name)";
  std::wstring text(name, SysStringLen(name));
  SysFreeString(name);
  return text;
}

class AccessibleAnnotation : public ::testing::Test {
 protected:
  void SetUp() override { Native::SetAnnotationService(&service_); }
  void TearDown() override { Native::SetAnnotationService(nullptr); }

  RecordingService service_;
};

TEST_F(AccessibleAnnotation, EachCommonControlIsNamedOnceAndClearedWhenItsWindowGoes) {
  TForm3* form = ShowMainForm();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()) != FALSE; }));
  struct Case {
    const char* what;
    HWND window;
    std::wstring name;
  };
  const std::vector<Case> cases{
      {"memo", form->Memo1->Handle(), L"Memo1"},
      {"status bar", form->StatusBar1->Handle(), L"StatusBar1"},
      {"notebook", form->TabbedNotebook1->Handle(), L"TabbedNotebook1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Call> sets = service_.Of("set", c.window);
    ASSERT_EQ(sets.size(), 1u) << "the name is set once";
    EXPECT_EQ(sets[0].object, static_cast<DWORD>(OBJID_CLIENT));
    EXPECT_EQ(sets[0].child, static_cast<DWORD>(CHILDID_SELF));
    ASSERT_EQ(sets[0].properties.size(), 1u);
    EXPECT_TRUE(IsEqualGUID(sets[0].properties[0], PROPID_ACC_NAME));
    EXPECT_EQ(sets[0].text, c.name);
    // The window's client object is the system's proxy itself: the name is the
    // annotation's to give (the stand-in gives none), and no wrapper of ours is in front.
    IAccessible* object = nullptr;
    ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(c.window, static_cast<DWORD>(OBJID_CLIENT),
                                                        __uuidof(IAccessible), reinterpret_cast<void**>(&object)));
    IAccessible* proxy = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        CreateStdAccessibleObject(c.window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&proxy)));
    EXPECT_EQ(NameOf(object), NameOf(proxy));
    object->Release();
    proxy->Release();
  }
  // Plain windows are named by their text, which needs no annotation.
  EXPECT_TRUE(service_.Of("set", form->Panel1->Handle()).empty());
  EXPECT_TRUE(service_.Of("set", form->Handle()).empty());

  // A density change names nothing again; a caption change names anew, once.
  for (int ppi : {192, 96}) {
    RECT outer{};
    GetWindowRect(form->Handle(), &outer);
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(ppi, ppi), reinterpret_cast<LPARAM>(&outer));
    PumpFor(0);
  }
  EXPECT_EQ(service_.Of("set", form->StatusBar1->Handle()).size(), 1u);
  form->StatusBar1->SetCaption("Status");
  PumpFor(0);
  form->StatusBar1->SetCaption("Status");
  PumpFor(0);
  ASSERT_EQ(service_.Of("set", form->StatusBar1->Handle()).size(), 2u);
  EXPECT_EQ(service_.Of("set", form->StatusBar1->Handle()).back().text, L"Status");

  for (const Case& c : cases) EXPECT_TRUE(service_.Of("clear", c.window).empty()) << c.what;
  delete form;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Call> clears = service_.Of("clear", c.window);
    ASSERT_EQ(clears.size(), 1u) << "the name is cleared when the window goes";
    EXPECT_EQ(clears[0].object, static_cast<DWORD>(OBJID_CLIENT));
    EXPECT_EQ(clears[0].child, static_cast<DWORD>(CHILDID_SELF));
    ASSERT_EQ(clears[0].properties.size(), 1u);
    EXPECT_TRUE(IsEqualGUID(clears[0].properties[0], PROPID_ACC_NAME));
  }
  for (const Call& call : service_.calls) EXPECT_NE(call.what, "unexpected");
}

}  // namespace
