// Minimising a window on Windows: the system sizes its client area to 0 x 0 while it
// is minimised, and the controls in it keep their layout for the restore.
#include <gtest/gtest.h>

#include <windows.h>

#include "TPanel.h"
#include "TestDesktop.h"

namespace {

struct Layout {
  int bottomTop, bottomWidth, clientWidth, clientHeight;
  RECT clientWindow;  // the alClient control's own window, client pixels
  bool operator==(const Layout& o) const {
    return bottomTop == o.bottomTop && bottomWidth == o.bottomWidth && clientWidth == o.clientWidth &&
           clientHeight == o.clientHeight && EqualRect(&clientWindow, &o.clientWindow);
  }
};

void PrintTo(const Layout& l, std::ostream* os) {
  *os << "bottom at y " << l.bottomTop << " width " << l.bottomWidth << ", client " << l.clientWidth << " x "
      << l.clientHeight << " (window " << l.clientWindow.right << " x " << l.clientWindow.bottom << ")";
}

TEST(Minimise, TheLayoutStaysAsItWasAndTheRestoreShowsItAgain) {
  auto* top = new Vcl::TPanel(nullptr);
  top->SetBounds(0, 0, 400, 300);
  auto* bottom = new Vcl::TPanel(nullptr);
  bottom->SetParent(top);
  bottom->SetBounds(0, 0, 400, 20);
  bottom->SetAlign(Vcl::alBottom);
  auto* client = new Vcl::TPanel(nullptr);
  client->SetParent(top);
  client->SetAlign(Vcl::alClient);
  top->HandleNeeded();
  ShowWindow(top->Handle(), SW_SHOWNORMAL);
  PumpFor(0);

  const auto layout = [&] {
    Layout l{bottom->Top(), bottom->Width(), client->Width(), client->Height(), {}};
    GetClientRect(client->Handle(), &l.clientWindow);
    return l;
  };
  const Layout shown = layout();
  ASSERT_EQ(shown.clientHeight, 280);
  ASSERT_EQ(shown.bottomTop, 280);

  ShowWindow(top->Handle(), SW_MINIMIZE);
  PumpFor(0);
  ASSERT_TRUE(IsIconic(top->Handle()));
  EXPECT_EQ(layout(), shown) << "while minimised";

  ShowWindow(top->Handle(), SW_RESTORE);
  PumpFor(0);
  EXPECT_FALSE(IsIconic(top->Handle()));
  EXPECT_EQ(layout(), shown) << "restored";

  delete client;
  delete bottom;
  delete top;
}

}  // namespace
