// The keyboard on the main form on Windows, with real key presses: the memo, the first
// tab stop that holds none, has the focus when the form shows; Tab and Shift+Tab go
// round the tab stops (memo, tab control) and never enter a tab into the memo; the
// focused control gets the focus back, and screen readers hear it, when the form is
// activated again after another window, of this program or another; a click on the
// picture leaves the focus where it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MainFormShown.h"
#include "TApplication.h"
#include "TestDesktop.h"
#include "Unit1.h"

namespace {

void Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

// Presses and releases `key`, with Shift held when `shift`.
void Press(WORD key, bool shift) {
  if (shift) Key(VK_SHIFT, false);
  Key(key, false);
  Key(key, true);
  if (shift) Key(VK_SHIFT, true);
  PumpFor(50);
}

void Button(DWORD flag) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flag;
  SendInput(1, &input, sizeof input);
}

// Notes the windows screen readers hear take the focus (EVENT_OBJECT_FOCUS), as a
// screen reader's WinEvent hook hears them, while it lives.
class FocusEvents {
 public:
  FocusEvents() {
    windows_.clear();
    hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, &OnEvent, GetCurrentProcessId(), 0,
                            WINEVENT_OUTOFCONTEXT);
  }
  ~FocusEvents() { UnhookWinEvent(hook_); }
  FocusEvents(const FocusEvents&) = delete;
  FocusEvents& operator=(const FocusEvents&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  static bool Heard(HWND window) { return std::find(windows_.begin(), windows_.end(), window) != windows_.end(); }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD, HWND window, LONG, LONG, DWORD, DWORD) {
    windows_.push_back(window);
  }
  static inline std::vector<HWND> windows_;
  HWINEVENTHOOK hook_ = nullptr;
};

std::string MemoText(TForm3& form) {
  std::string text;
  for (const String& line : form.Memo1->Lines().ToVector()) text += line + "\n";
  return text;
}

class KeyboardFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = ShowMainForm();
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == form_->Handle(); }));
    PumpFor(100);
    memo_ = form_->Memo1->Handle();
    tabs_ = form_->TabbedNotebook1->Handle();
  }

  void TearDown() override { delete form_; }

  // Waits until the focus is on `window`; the window that has it then.
  HWND FocusOn(HWND window) {
    PumpUntil([&] { return GetFocus() == window; });
    return GetFocus();
  }

  TForm3* form_ = nullptr;
  HWND memo_ = nullptr, tabs_ = nullptr;
};

TEST_F(KeyboardFocus, TheMemoHasTheFocusWhenTheFormShowsAndTabGoesRoundTheTabStops) {
  EXPECT_EQ(FocusOn(memo_), memo_) << "the first tab stop has the focus after start-up";
  const std::string text = MemoText(*form_);
  struct Step {
    bool shift;
    HWND* then;
  };
  const std::vector<Step> steps{{false, &tabs_}, {false, &memo_}, {true, &tabs_},
                                {true, &memo_},  {true, &tabs_},  {false, &memo_}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    Press(VK_TAB, steps[i].shift);
    EXPECT_EQ(FocusOn(*steps[i].then), *steps[i].then);
  }
  EXPECT_EQ(MemoText(*form_), text) << "Tab entered something into the memo";

  // The keys still reach the memo: a letter is entered where the caret is.
  Press('X', false);
  EXPECT_TRUE(PumpUntil([&] { return MemoText(*form_) != text; }));
  EXPECT_NE(MemoText(*form_).find('x'), std::string::npos) << MemoText(*form_);
}

TEST_F(KeyboardFocus, TheFocusedControlHasItAgainWhenTheFormIsActivatedAgain) {
  ASSERT_EQ(FocusOn(memo_), memo_);
  Press(VK_TAB, false);
  ASSERT_EQ(FocusOn(tabs_), tabs_);

  // Another program's window comes to the front, then this one again.
  const HWND other = CreateWindowExW(0, L"STATIC", L"another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300,
                                     200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }));
  EXPECT_FALSE(IsChild(form_->Handle(), GetFocus()));

  // Screen readers hear the focus come back to the control, as in a stock program.
  FocusEvents events;
  ASSERT_TRUE(events.Hooked());
  SetForegroundWindow(form_->Handle());
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == form_->Handle(); }));
  EXPECT_EQ(FocusOn(tabs_), tabs_) << "the tab control had the focus before";
  EXPECT_TRUE(PumpUntil([&] { return FocusEvents::Heard(tabs_); })) << "no focus event for the tab control";
  DestroyWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == form_->Handle(); }));
  EXPECT_EQ(FocusOn(tabs_), tabs_);
  Press(VK_TAB, true);
  EXPECT_EQ(FocusOn(memo_), memo_);
}

// Another program takes the activation and gives it back (ActivationProbe.exe): the
// control that had the focus has it again, and screen readers hear it take it.
TEST_F(KeyboardFocus, TheFocusComesBackHeardAfterAnotherProgramsWindow) {
  ASSERT_EQ(FocusOn(memo_), memo_);
  Press(VK_TAB, false);
  ASSERT_EQ(FocusOn(tabs_), tabs_);
  FocusEvents events;
  ASSERT_TRUE(events.Hooked());
  std::wstring commandLine = L"\"Z:";
  for (const char* c = PRYN_ACTIVATION_PROBE; *c; ++c) commandLine += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  commandLine += L"\" " + std::to_wstring(reinterpret_cast<INT_PTR>(form_->Handle()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  const auto exited = [&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; };
  for (int i = 0; i < 12 && !exited(); ++i) PumpUntil(exited);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_EQ(code, 0u) << "the other program could not take the activation and give it back";
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == form_->Handle(); }));
  EXPECT_EQ(FocusOn(tabs_), tabs_) << "the tab control had the focus before";
  EXPECT_TRUE(PumpUntil([&] { return FocusEvents::Heard(tabs_); })) << "no focus event for the tab control";
}

TEST_F(KeyboardFocus, AClickOnThePictureLeavesTheFocusInTheMemo) {
  ASSERT_EQ(FocusOn(memo_), memo_);
  POINT at{200, 200};
  ClientToScreen(form_->Panel1->Handle(), &at);
  SetCursorPos(at.x, at.y);
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return form_->Panel1->FDragging; }));
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !form_->Panel1->FDragging; }));
  PumpFor(50);
  EXPECT_EQ(GetFocus(), memo_);
}

}  // namespace
