// A notification whose sender is a window the library did not make (another class's,
// with user data of its own) reaches the parent's window procedure as it came; the
// sender's user data is never read as one of the library's records. A control that
// someone else subclasses after the library (an accessibility tool, an input method)
// still has its notifications and messages routed to it.
#include <gtest/gtest.h>

#include <windows.h>

// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <cstdint>

#include "TPanel.h"
#include "TTabPage.h"
#include "TTabbedNotebook.h"
#include "TestDesktop.h"

namespace {

class NotifiedPanel : public Vcl::TPanel {
 public:
  using Vcl::TPanel::TPanel;
  int notifications = 0;
  UINT lastCode = 0;

  void WndProc(TMessage& m) override {
    if (m.Msg == WM_NOTIFY) {
      ++notifications;
      lastCode = reinterpret_cast<NMHDR*>(m.LParam)->code;
    }
    Vcl::TPanel::WndProc(m);
  }
};

TEST(ForeignNotify, ANotificationFromAnotherClassesWindowReachesTheParent) {
  EnsureTestDesktop();
  NotifiedPanel parent(nullptr);
  parent.SetBounds(0, 0, 200, 100);
  parent.HandleNeeded();
  HWND foreign = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent.Handle(), nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(foreign, nullptr);
  // User data that would be nonsense read as a record of ours.
  static std::uint64_t userData[16];
  for (auto& word : userData) word = 0xDEADBEEFDEADBEEFull;
  SetWindowLongPtrW(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(userData));

  NMHDR header{foreign, 0, TCN_SELCHANGE};
  SendMessageW(parent.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));

  EXPECT_EQ(parent.notifications, 1);
  EXPECT_EQ(parent.lastCode, static_cast<UINT>(TCN_SELCHANGE));
  DestroyWindow(foreign);
}

// A subclasser of its own, put in front of the library's procedure the classic way: it
// passes every message on.
WNDPROC gNext = nullptr;
int gSeen = 0;
LRESULT CALLBACK PassOn(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  ++gSeen;
  return CallWindowProcW(gNext, window, msg, wParam, lParam);
}

class CountingNotebook : public Vcl::TTabbedNotebook {
 public:
  using Vcl::TTabbedNotebook::TTabbedNotebook;
  int sizes = 0;
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_SIZE) ++sizes;
    Vcl::TTabbedNotebook::WndProc(m);
  }
};

TEST(ForeignNotify, AControlSubclassedByAnotherStillHearsItsNotificationsAndMessages) {
  EnsureTestDesktop();
  Vcl::TPanel parent(nullptr);
  parent.SetBounds(0, 0, 300, 200);
  auto* notebook = new CountingNotebook(&parent);
  notebook->SetBounds(0, 0, 300, 200);
  notebook->SetParent(&parent);
  for (const char* caption : {"One", "Two"}) {
    auto* page = new Vcl::TTabPage(&parent);
    page->SetCaption(caption);
    page->SetParent(notebook);
  }
  ASSERT_TRUE(ShowAndWaitOnScreen(parent.Handle()));
  const HWND tabs = notebook->Handle();
  ASSERT_EQ(notebook->PageIndex(), 0);

  gSeen = 0;
  gNext = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(tabs, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PassOn)));
  ASSERT_NE(gNext, nullptr);

  // A real click on the second tab: the control tells its parent, and the notebook
  // shows that page.
  RECT tab{};
  ASSERT_TRUE(TabCtrl_GetItemRect(tabs, 1, &tab));
  TestPointer pointer;
  pointer.MoveTo(tabs, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  pointer.Press(1);
  pointer.Release(1);
  EXPECT_TRUE(PumpUntil([&] { return notebook->PageIndex() == 1; })) << "the page did not change";
  EXPECT_GT(gSeen, 0) << "the other subclasser saw nothing";

  // The control's own WndProc still comes first for its messages.
  const int sizes = notebook->sizes;
  SetWindowPos(tabs, nullptr, 0, 0, 280, 190, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_GT(notebook->sizes, sizes);

  SetWindowLongPtrW(tabs, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gNext));
}

}  // namespace
