// The desktop's colours and visual style reach the forms library's windows: a button
// face colour set before a program starts (as a High Contrast theme sets it) and one
// changed while it runs show in the form and in the notebook's page; with a visual
// style the page shows the tab control's own pane.
//
// The colours are the Wine prefix's, in HKCU\Control Panel\Colors; each test puts
// back what it changed.
#include <gtest/gtest.h>

#include <windows.h>

// commctrl.h and uxtheme.h need windows.h before them.
#include <commctrl.h>
#include <uxtheme.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "LookForm.h"
#include "TestDesktop.h"

namespace {

constexpr std::uint32_t kRed = 0xC80000;  // 0xRRGGBB of "200 0 0"

// The button face colour as 0xRRGGBB.
std::uint32_t GetSysColorRGB() {
  const COLORREF c = GetSysColor(COLOR_BTNFACE);
  return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
}

std::string Hex(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour));
  return text;
}

// The colours at the form's own area and at the page of the look form `window`.
struct Shown {
  std::uint32_t form = 0;
  std::uint32_t page = 0;
  std::uint32_t bar = 0;
};

Shown ShownBy(HWND window) {
  const auto grab = GrabClientArea(window, looktest::kWidth, looktest::kHeight);
  return {grab[static_cast<size_t>(looktest::kFormY) * looktest::kWidth + looktest::kFormX],
          grab[static_cast<size_t>(looktest::kPageY) * looktest::kWidth + looktest::kPageX],
          grab[static_cast<size_t>(looktest::kBarY) * looktest::kWidth + looktest::kBarX]};
}

// A value of the user's settings for this test's programs: set before they start, and
// the previous value put back afterwards.
class UserSetting {
 public:
  UserSetting(const wchar_t* keyPath, const wchar_t* name, const wchar_t* value) : name_(name) {
    RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
    wchar_t previous[256] = {};
    DWORD size = sizeof previous - sizeof(wchar_t);
    DWORD type = 0;
    had_ = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(previous), &size) == ERROR_SUCCESS &&
           type == REG_SZ;
    if (had_) previous_ = previous;
    Set(value);
  }
  ~UserSetting() {
    if (had_) {
      Set(previous_.c_str());
    } else {
      RegDeleteValueW(key_, name_.c_str());
    }
    RegCloseKey(key_);
  }
  UserSetting(const UserSetting&) = delete;
  UserSetting& operator=(const UserSetting&) = delete;

 private:
  void Set(const wchar_t* value) {
    RegSetValueExW(key_, name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
  }
  HKEY key_ = nullptr;
  std::wstring name_;
  bool had_ = false;
  std::wstring previous_;
};

constexpr const wchar_t* kColors = L"Control Panel\\Colors";
constexpr const wchar_t* kThemes = L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";

// A look probe started as its own process; closed and waited for when it goes.
class Probe {
 public:
  Probe(const char* program, const wchar_t* arguments) {
    std::wstring commandLine = L"\"Z:";
    for (const char* c = program; *c; ++c) commandLine += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    commandLine += L"\" ";
    commandLine += arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process_) != FALSE;
    if (!started_) return;
    const DWORD start = GetTickCount();
    while (!window_ && GetTickCount() - start < 60000) {
      HWND found = FindWindowW(nullptr, L"Pryn look probe");
      DWORD owner = 0;
      if (found) GetWindowThreadProcessId(found, &owner);
      if (found && owner == process_.dwProcessId && IsWindowVisible(found)) window_ = found;
      Sleep(50);
    }
  }
  ~Probe() {
    if (!started_) return;
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  HWND Window() const { return window_; }

  // The shown colours once the form's area shows `formColour` (or after about twenty seconds).
  Shown WaitFor(std::uint32_t formColour) const {
    Shown shown;
    PumpUntil([&] {
      shown = ShownBy(window_);
      return shown.form == formColour;
    });
    Sleep(200);  // the page is painted after its parent
    return ShownBy(window_);
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

// A button face colour set before the program starts shows in the form and, with the
// classic look (no visual style, as with a High Contrast theme of older Windows), in
// the page.
TEST(DesktopLook, AColourSetBeforeStartShowsInTheFormAndThePage) {
  EnsureTestDesktop();
  UserSetting classic(kThemes, L"ThemeActive", L"0");
  UserSetting red(kColors, L"ButtonFace", L"200 0 0");
  Probe probe(PRYN_CLASSIC_PROBE, L"");
  ASSERT_NE(probe.Window(), nullptr);
  const Shown shown = probe.WaitFor(kRed);
  EXPECT_EQ(Hex(shown.form), Hex(kRed));
  EXPECT_EQ(Hex(shown.page), Hex(kRed));
  EXPECT_EQ(Hex(shown.bar), Hex(kRed));
}

// Changed while the form shows: the form and the page (of a tab control drawn the
// classic way) follow at once.
TEST(DesktopLook, AColourChangedWhileShownReachesTheFormAndThePage) {
  EnsureTestDesktop();
  Vcl::TForm* form = looktest::MakeLookForm(true);
  form->HandleNeeded();
  HWND tabs = FindWindowExW(form->Handle(), nullptr, WC_TABCONTROLW, nullptr);
  ASSERT_NE(tabs, nullptr);
  HWND bar = FindWindowExW(form->Handle(), nullptr, STATUSCLASSNAMEW, nullptr);
  ASSERT_NE(bar, nullptr);
  // The common controls drawn the classic way, in the button face colour.
  SetWindowTheme(tabs, L" ", L" ");
  SetWindowTheme(bar, L" ", L" ");
  ASSERT_TRUE(ShowAndWaitOnScreen(form->Handle()));
  const int element = COLOR_BTNFACE;
  const COLORREF previous = GetSysColor(element);
  Shown shown;
  PumpUntil([&] {
    shown = ShownBy(form->Handle());
    return shown.form == GetSysColorRGB();
  });
  ASSERT_NE(Hex(shown.form), Hex(kRed)) << "the colour was red before the test";

  const COLORREF red = RGB(200, 0, 0);
  ASSERT_TRUE(SetSysColors(1, &element, &red));
  PumpUntil([&] {
    shown = ShownBy(form->Handle());
    return shown.form == kRed && shown.page == kRed && shown.bar == kRed;
  });
  SetSysColors(1, &element, &previous);
  EXPECT_EQ(Hex(shown.form), Hex(kRed));
  EXPECT_EQ(Hex(shown.page), Hex(kRed));
  EXPECT_EQ(Hex(shown.bar), Hex(kRed));
  PumpFor(100);
  delete form;
}

// A new style or High Contrast that gives the tabs another size changes the tab
// control's display area: the page is laid out in the new one.
TEST(DesktopLook, ANewStyleLaysThePageOutInTheTabControlsNewDisplayArea) {
  EnsureTestDesktop();
  Vcl::TForm* form = looktest::MakeLookForm(true);
  form->HandleNeeded();
  HWND tabs = FindWindowExW(form->Handle(), nullptr, WC_TABCONTROLW, nullptr);
  ASSERT_NE(tabs, nullptr);
  HWND page = FindWindowExW(tabs, nullptr, L"PrynWindow", nullptr);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(ShowAndWaitOnScreen(form->Handle()));
  const auto pageRect = [&] {
    RECT r{};
    GetWindowRect(page, &r);
    MapWindowPoints(HWND_DESKTOP, tabs, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const auto displayArea = [&] {
    RECT r{};
    GetClientRect(tabs, &r);
    TabCtrl_AdjustRect(tabs, FALSE, &r);
    return r;
  };
  const RECT before = pageRect();
  RECT area = displayArea();
  ASSERT_TRUE(EqualRect(&before, &area));

  // The style's larger caption font makes the tabs taller, as the system tells the
  // window afterwards.
  HFONT large = CreateFontW(-40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE);
  area = displayArea();
  ASSERT_GT(area.top, before.top) << "the larger font did not make the tabs taller";
  SendMessageW(form->Handle(), WM_THEMECHANGED, 0, 0);
  EXPECT_TRUE(PumpUntil([&] {
    const RECT now = pageRect();
    return EqualRect(&now, &area) != FALSE;
  })) << "the page stayed at the top "
      << pageRect().top << ", the display area begins at " << area.top;
  delete form;
  DeleteObject(large);
}

// With a visual style (the program's manifest asks for the common controls that have
// them) the page shows the tab control's own pane, not a block of the button face
// colour the form shows.
TEST(DesktopLook, AThemedPageShowsTheTabControlsPane) {
  EnsureTestDesktop();
  std::vector<std::uint32_t> pane, page;
  {
    Probe bare(PRYN_THEMED_PROBE, L"nopage");
    ASSERT_NE(bare.Window(), nullptr);
    bare.WaitFor(GetSysColorRGB());
    pane = GrabClientArea(bare.Window(), looktest::kWidth, looktest::kHeight);
  }
  Shown shown;
  {
    Probe probe(PRYN_THEMED_PROBE, L"");
    ASSERT_NE(probe.Window(), nullptr);
    shown = probe.WaitFor(GetSysColorRGB());
    page = GrabClientArea(probe.Window(), looktest::kWidth, looktest::kHeight);
  }
  const size_t at = static_cast<size_t>(looktest::kPageY) * looktest::kWidth + looktest::kPageX;
  EXPECT_NE(Hex(pane[at]), Hex(shown.form)) << "the pane differs from the button face, as visual styles draw it";
  EXPECT_EQ(Hex(shown.page), Hex(pane[at]));
  // Across the page's middle row the page shows what the pane shows.
  int differing = 0;
  for (int x = looktest::kWidth / 2 + 10; x < looktest::kWidth - 10; ++x) {
    const size_t i = static_cast<size_t>(looktest::kPageY) * looktest::kWidth + x;
    differing += page[i] != pane[i];
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
