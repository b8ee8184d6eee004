// A button held on a panel holds the mouse capture; when another window takes the
// capture, the panel hears the button's release then and there, so a drag begun by the
// press ends instead of following the bare cursor later.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "TPanel.h"
#include "TestDesktop.h"

namespace {

TEST(LostCapture, AnotherWindowTakingTheCaptureReleasesThePanelsButton) {
  struct Case {
    UINT down;
    WPARAM held;
    Vcl::TMouseButton button;
  };
  const Case cases[] = {{WM_LBUTTONDOWN, MK_LBUTTON, Vcl::mbLeft},
                        {WM_RBUTTONDOWN, MK_RBUTTON, Vcl::mbRight},
                        {WM_MBUTTONDOWN, MK_MBUTTON, Vcl::mbMiddle}};
  auto* top = new Vcl::TPanel(nullptr);
  top->SetBounds(0, 0, 400, 300);
  auto* panel = new Vcl::TPanel(nullptr);
  panel->SetParent(top);
  panel->SetBounds(0, 0, 200, 100);
  auto* other = new Vcl::TPanel(nullptr);
  other->SetParent(top);
  other->SetBounds(200, 0, 200, 100);
  std::vector<std::string> ups;
  panel->OnMouseUp = [&](Vcl::TObject*, Vcl::TMouseButton b, Vcl::TShiftState, int x, int y) {
    ups.push_back(std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  top->HandleNeeded();
  ShowWindow(top->Handle(), SW_SHOWNORMAL);
  PumpFor(0);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.down);
    ups.clear();
    SendMessageW(panel->Handle(), c.down, c.held, MAKELPARAM(50, 30));
    ASSERT_EQ(GetCapture(), panel->Handle()) << "the press takes the capture";
    SendMessageW(panel->Handle(), WM_MOUSEMOVE, c.held, MAKELPARAM(60, 35));
    EXPECT_TRUE(ups.empty());

    SetCapture(other->Handle());  // another window takes the mouse
    PumpFor(0);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0], std::to_string(c.button) + " 60,35");
    ReleaseCapture();
    PumpFor(0);
    EXPECT_EQ(ups.size(), 1u) << "one release only";
  }

  // A release the panel hears itself releases the capture without a second release.
  ups.clear();
  SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
  SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(-40, 30));
  PumpFor(0);
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0], "0 -40,30");

  delete other;
  delete panel;
  delete top;
}

}  // namespace
