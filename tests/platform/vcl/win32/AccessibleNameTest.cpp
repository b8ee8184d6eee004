// What a screen reader hears for each window of the program's main form on Windows: it
// asks the window for its client object (AccessibleObjectFromWindow, as screen readers
// do) and reads its name and role. Every window is named by its caption, or else by its
// control's name (the rule itself, on both systems: StdControlsTest.cpp); the role is
// the one the system's own proxy gives the window. Nothing tells screen readers of a
// name change that did not change the name.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>
#include <servprov.h>

#include <string>
#include <vector>

#include "MainFormShown.h"
#include "TApplication.h"
#include "TTabPage.h"
#include "TestControls.h"
#include "TestDesktop.h"
#include "Unit1.h"
#include "Win32Windows.h"

namespace {

// The interface a screen reader gets for the window's client area, or null.
IAccessible* ClientObjectOf(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object)))) {
    return nullptr;
  }
  return object;
}

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

LONG RoleOf(IAccessible* object) {
  VARIANT role;
  VariantInit(&role);
  if (FAILED(object->get_accRole(Self(), &role)) || role.vt != VT_I4) return -1;
  return role.lVal;
}

std::string AccessibleNameOfObject(IAccessible* object) {
  BSTR name = nullptr;
  if (FAILED(object->get_accName(Self(), &name)) || !name) return "(no name)";
  const std::string text = Native::Utf8(std::wstring(name, SysStringLen(name)));
  SysFreeString(name);
  return text;
}

// The role the system's own proxy gives the window.
LONG SystemRoleOf(HWND window) {
  IAccessible* proxy = nullptr;
  if (FAILED(
          CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&proxy)))) {
    return -2;
  }
  const LONG role = RoleOf(proxy);
  proxy->Release();
  return role;
}

// The interfaces besides IAccessible that UI Automation and screen readers ask a
// client object for.
struct OtherInterface {
  const char* name;
  IID iid;
};
const std::vector<OtherInterface> kOtherInterfaces{{"IEnumVARIANT", __uuidof(IEnumVARIANT)},
                                                   {"IOleWindow", __uuidof(IOleWindow)},
                                                   {"IServiceProvider", __uuidof(IServiceProvider)},
                                                   {"IAccIdentity", IID_IAccIdentity}};

// The object's interface `iid` (an owned reference), or null.
IUnknown* InterfaceOf(IUnknown* object, const IID& iid) {
  void* found = nullptr;
  if (FAILED(object->QueryInterface(iid, &found))) return nullptr;
  return static_cast<IUnknown*>(found);
}

// Counts the WM_SETTEXT messages sent to any window of this thread while it lives:
// each tells screen readers of a new name.
class SetTextCounter {
 public:
  SetTextCounter() {
    count_ = 0;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
  }
  ~SetTextCounter() { UnhookWindowsHookEx(hook_); }
  SetTextCounter(const SetTextCounter&) = delete;
  SetTextCounter& operator=(const SetTextCounter&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_SETTEXT) ++count_;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline int count_ = 0;
  HHOOK hook_ = nullptr;
};

class AccessibleName : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application makes the thread ready for the objects screen readers ask for.
    form_ = ShowMainForm();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form_->Handle()) != FALSE; }));
    PumpFor(0);
  }

  void TearDown() override { delete form_; }

  TForm3* form_ = nullptr;
};

TEST_F(AccessibleName, EachWindowIsNamedByItsCaptionOrItsNameAndKeepsTheSystemsRole) {
  struct Case {
    const char* what;
    HWND window;
    std::string name;
  };
  const std::vector<Case> cases{
      {"form", form_->Handle(), "Pryn Direct2D (zandr)"},
      {"picture panel", form_->Panel1->Handle(), "Panel1"},
      {"notebook's page", form_->TabbedNotebook1->Pages(0)->Handle(), "Default"},
      {"notebook", form_->TabbedNotebook1->Handle(), "TabbedNotebook1"},
      {"memo", form_->Memo1->Handle(), "Memo1"},
      {"status bar", form_->StatusBar1->Handle(), "StatusBar1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IAccessible* object = ClientObjectOf(c.window);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(AccessibleNameOf(c.window), c.name);
    EXPECT_EQ(RoleOf(object), SystemRoleOf(c.window));
    object->Release();
  }
  // The memo's text and the status bar's stay what they show; only the name is new.
  EXPECT_EQ(form_->Memo1->Lines().Count(), 3);
  EXPECT_EQ(GetWindowTextLengthW(form_->StatusBar1->Handle()), 0);
}

// Each window's client object answers every interface the system's proxy for the window
// answers, and is one object to COM: each interface leads back to the same IUnknown and
// to the same name. The memo's, the status bar's and the tab control's proxies answer
// IEnumVARIANT, IOleWindow and IServiceProvider.
TEST_F(AccessibleName, EachClientObjectAnswersTheInterfacesOfTheSystemsProxyAsOneObject) {
  struct Case {
    const char* what;
    HWND window;
    bool common;  // a common control, whose proxy has the interfaces screen readers use
  };
  const std::vector<Case> cases{
      {"picture panel", form_->Panel1->Handle(), false},
      {"notebook's page", form_->TabbedNotebook1->Pages(0)->Handle(), false},
      {"notebook", form_->TabbedNotebook1->Handle(), true},
      {"memo", form_->Memo1->Handle(), true},
      {"status bar", form_->StatusBar1->Handle(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IAccessible* object = ClientObjectOf(c.window);
    ASSERT_NE(object, nullptr);
    IAccessible* proxy = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        CreateStdAccessibleObject(c.window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&proxy)));
    IUnknown* identity = InterfaceOf(object, __uuidof(IUnknown));
    ASSERT_NE(identity, nullptr);
    for (const OtherInterface& other : kOtherInterfaces) {
      SCOPED_TRACE(other.name);
      IUnknown* theirs = InterfaceOf(proxy, other.iid);
      IUnknown* ours = InterfaceOf(object, other.iid);
      EXPECT_EQ(ours != nullptr, theirs != nullptr) << "the system's proxy answers it: " << (theirs != nullptr);
      if (c.common && other.iid != IID_IAccIdentity) {
        EXPECT_NE(ours, nullptr);
      }
      if (ours) {
        IUnknown* back = InterfaceOf(ours, __uuidof(IUnknown));
        EXPECT_EQ(back, identity) << "another object's IUnknown";
        IUnknown* accessible = InterfaceOf(ours, __uuidof(IAccessible));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(AccessibleNameOfObject(static_cast<IAccessible*>(accessible)), AccessibleNameOf(c.window));
        accessible->Release();
        if (back) back->Release();
      }
      if (other.iid == __uuidof(IOleWindow) && ours) {
        HWND window = nullptr;
        EXPECT_HRESULT_SUCCEEDED(static_cast<IOleWindow*>(ours)->GetWindow(&window));
        EXPECT_EQ(window, c.window);
      }
      if (other.iid == __uuidof(IEnumVARIANT) && ours) {
        // The walk gives as many children as the object says it has.
        LONG count = -1;
        ASSERT_HRESULT_SUCCEEDED(object->get_accChildCount(&count));
        auto* children = static_cast<IEnumVARIANT*>(ours);
        ASSERT_HRESULT_SUCCEEDED(children->Reset());
        LONG walked = 0;
        VARIANT child;
        VariantInit(&child);
        ULONG fetched = 0;
        while (walked <= count && children->Next(1, &child, &fetched) == S_OK && fetched == 1) {
          ++walked;
          VariantClear(&child);
        }
        EXPECT_EQ(walked, count);
      }
      if (ours) ours->Release();
      if (theirs) theirs->Release();
    }
    identity->Release();
    proxy->Release();
    object->Release();
  }
}

// What AccessibleReader.exe, another process, reads of the window: its one line of
// output, or why there is none. The form's thread answers the reader's WM_GETOBJECT
// while this waits.
std::string ReadFromAnotherProcess(HWND window) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "(no pipe)";
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::wstring commandLine = L"\"Z:";
  for (const char* c = PRYN_ACCESSIBLE_READER; *c; ++c) commandLine += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  commandLine += L"\" " + std::to_wstring(reinterpret_cast<INT_PTR>(window));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process) != FALSE;
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return "(not started)";
  }
  // A Wine process can take seconds to start on a busy machine: up to a minute.
  const auto exited = [&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; };
  for (int i = 0; i < 12 && !exited(); ++i) PumpUntil(exited);
  std::string output;
  char buffer[512];
  DWORD got = 0;
  while (exited() && ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(readEnd);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

// From another process, as a screen reader reads them: each common control's name, and
// the interfaces the system's proxy for it answers (the object reaches the other
// process through COM's marshalling; under Wine 8 too).
TEST_F(AccessibleName, AnotherProcessReadsTheNameAndTheInterfacesOfTheSystemsProxy) {
  struct Case {
    const char* what;
    HWND window;
    std::string line;
  };
  const std::vector<Case> cases{
      {"memo", form_->Memo1->Handle(), "name=Memo1"},
      {"status bar", form_->StatusBar1->Handle(), "name=StatusBar1"},
      {"notebook", form_->TabbedNotebook1->Handle(), "name=TabbedNotebook1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The interfaces as the system's proxy answers them here, in this process.
    std::string line = c.line;
    IAccessible* proxy = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        CreateStdAccessibleObject(c.window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&proxy)));
    for (const OtherInterface& other : kOtherInterfaces) {
      IUnknown* theirs = InterfaceOf(proxy, other.iid);
      line += std::string(" ") + other.name + (theirs ? "=1" : "=0");
      if (theirs) theirs->Release();
    }
    proxy->Release();
    EXPECT_EQ(ReadFromAnotherProcess(c.window), line);
  }
}

TEST_F(AccessibleName, AChangedCaptionIsTheNewNameAndADensityChangeRenamesNothing) {
  SetTextCounter setTexts;
  ASSERT_TRUE(setTexts.Hooked());
  for (int ppi : {192, 144, 96}) {
    RECT outer{};
    GetWindowRect(form_->Handle(), &outer);
    SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(ppi, ppi), reinterpret_cast<LPARAM>(&outer));
    PumpFor(0);
  }
  EXPECT_EQ(setTexts.Count(), 0) << "a density change set a window's text again";

  // A real change is one name change, and screen readers read the new name.
  form_->TabbedNotebook1->Pages(0)->SetCaption("Notes");
  PumpFor(0);
  EXPECT_EQ(setTexts.Count(), 1);
  EXPECT_EQ(AccessibleNameOf(form_->TabbedNotebook1->Pages(0)->Handle()), "Notes");
}

}  // namespace
