// A top-level window placed at a rectangle the system suggests (Native::PlaceWindow, as
// a form does on a change of density), on real windows: it takes the rectangle exactly,
// frame included, unless it is larger than its screen's work area along a side; then it
// moves along that side so that its top-left corner, and so its caption, is on the work
// area. Read back from the window system, in device pixels of the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NativeWindow.h"
#include "TPanel.h"
#include "TestDesktop.h"
#include "Windows.h"
#include "WorkArea.h"

namespace {

std::string Text(const RECT& r) {
  std::string text = "(";
  text += std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (";
  text += std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
  return text;
}

RECT At(LONG left, LONG top, LONG width, LONG height) { return RECT{left, top, left + width, top + height}; }

TEST(WindowPlacement, TakesTheRectangleExactlyUnlessLargerThanTheWorkAreaThenItsCornerIsOnIt) {
  EnsureTestDesktop();
  Vcl::TPanel window(nullptr);
  window.SetBounds(0, 0, 300, 200);
  window.HandleNeeded();
  const HWND handle = window.Handle();
  ASSERT_TRUE(ShowAndWaitOnScreen(handle));

  const RECT work = WorkAreaOf(handle);
  const LONG width = work.right - work.left;
  const LONG height = work.bottom - work.top;
  ASSERT_GT(width, 400);
  ASSERT_GT(height, 300);
  // Larger than the work area by a few pixels: Windows holds a window to a little more
  // than the screen (its largest tracking size), so no larger.
  const LONG wider = width + 8;
  const LONG taller = height + 8;

  struct Case {
    const char* what;
    RECT suggested;
    RECT placed;
  };
  const std::vector<Case> cases{
      {"fits, past the right and bottom edges", At(work.right - 100, work.bottom - 80, 300, 200),
       At(work.right - 100, work.bottom - 80, 300, 200)},
      {"fits, at a negative position", At(work.left - 50, work.top - 40, 300, 200),
       At(work.left - 50, work.top - 40, 300, 200)},
      {"fits, wholly off the work area", At(work.right + 20, work.top + 10, 300, 200),
       At(work.right + 20, work.top + 10, 300, 200)},
      {"wider and taller, at a negative position", At(work.left - 30, work.top - 20, wider, taller),
       At(work.left, work.top, wider, taller)},
      {"only wider, left of the work area", At(work.left - 60, work.top + 30, wider, 200),
       At(work.left, work.top + 30, wider, 200)},
      {"only taller, below the work area", At(work.left + 40, work.bottom + 10, 300, taller),
       At(work.left + 40, work.bottom - 1, 300, taller)},
      {"wider and taller, its corner past the bottom-right", At(work.right + 20, work.bottom + 20, wider, taller),
       At(work.right - 1, work.bottom - 1, wider, taller)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Native::PlaceWindow(handle, c.suggested);
    PumpUntil([&] { return Text(DesktopRectOf(handle)) == Text(c.placed); });
    EXPECT_EQ(Text(DesktopRectOf(handle)), Text(c.placed)) << "suggested " << Text(c.suggested);
  }
}

// Where a new window opens: no larger than the work area along each side, and wholly
// on it; a window that fits where it is stays there.
TEST(WorkArea, ANewWindowIsMadeNoLargerThanTheWorkAreaAndWhollyOnIt) {
  struct Case {
    const char* what;
    RECT outer, work, fitted;
  };
  const RECT work = At(0, 40, 1920, 1000);  // a taskbar at the top of a 1920 x 1080 screen
  const Case cases[] = {
      {"fits where it is", At(100, 100, 928, 610), work, At(100, 100, 928, 610)},
      {"at the screen's corner, under the taskbar", At(0, 0, 928, 610), work, At(0, 40, 928, 610)},
      {"under a taskbar at the left", At(0, 0, 928, 610), At(80, 0, 1840, 1080), At(80, 0, 928, 610)},
      {"past the right and bottom edges", At(1500, 900, 928, 610), work, At(992, 430, 928, 610)},
      {"taller than the work area", At(0, 0, 1840, 1189), work, At(0, 40, 1840, 1000)},
      {"larger both ways, off the left and top", At(-50, -30, 2000, 1200), work, At(0, 40, 1920, 1000)},
      {"exactly the work area", work, work, work},
      {"on a second screen to the left", At(-1000, 100, 928, 610), At(-1920, 0, 1920, 1040), At(-1000, 100, 928, 610)},
      {"an empty work area", At(10, 10, 300, 200), At(50, 60, 0, 0), At(50, 60, 0, 0)},
  };
  for (const Case& c : cases) {
    const RECT fitted = Native::FittedOnWorkArea(c.outer, c.work);
    const bool same = fitted.left == c.fitted.left && fitted.top == c.fitted.top && fitted.right == c.fitted.right &&
                      fitted.bottom == c.fitted.bottom;
    EXPECT_TRUE(same) << c.what << ": " << Text(fitted) << ", not " << Text(c.fitted);
  }
}

}  // namespace
