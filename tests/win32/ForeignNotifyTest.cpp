// A notification whose sender is a window the library did not make (another class's,
// with user data of its own) reaches the parent's window procedure as it came; the
// sender's user data is never read as one of the library's records.
#include <gtest/gtest.h>

#include <windows.h>

// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <cstdint>

#include "TPanel.h"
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

}  // namespace
