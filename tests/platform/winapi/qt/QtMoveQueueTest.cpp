// Pointer moves on Qt: moves that queue up faster than the program handles them reach
// a window as one, as the window system the program is written for makes one move
// message from the latest position when its queue is read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "QtWindows.h"
#include "TPanel.h"
#include "TestDesktop.h"
#include "Windows.h"

namespace {

// A panel that keeps the mouse messages its WndProc sees.
class MousePanel : public Vcl::TPanel {
 public:
  using Vcl::TPanel::TPanel;
  std::vector<TMessage> mouse;

  void WndProc(TMessage& m) override {
    if (m.Msg >= WM_MOUSEMOVE && m.Msg <= WM_MBUTTONDBLCLK) mouse.push_back(m);
    Vcl::TPanel::WndProc(m);
  }
  int Count(UINT msg) const {
    int n = 0;
    for (const TMessage& m : mouse) n += m.Msg == msg;
    return n;
  }
};

class MoveQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestDesktop();
    top_ = new Vcl::TPanel(nullptr);
    top_->SetBounds(0, 0, 400, 300);
    child_ = new MousePanel(top_);
    child_->SetParent(top_);
    child_->SetBounds(100, 100, 200, 100);
    top_->HandleNeeded();
    ASSERT_TRUE(ShowAndWaitOnScreen(top_->Handle()));
  }
  void TearDown() override {
    delete top_;
    PumpFor(0);
  }

  Vcl::TPanel* top_ = nullptr;
  MousePanel* child_ = nullptr;
};

// Moves that queue up faster than they are handled reach the window as one, from the
// latest position, as the window system makes a move message when its queue is read;
// a button message keeps its place after the moves before it. For windows the stand-in
// paints and for GPU surfaces.
TEST_F(MoveQueueTest, QueuedMovesArriveAsOneFromTheLatestPosition) {
  for (const bool gpu : {false, true}) {
    SCOPED_TRACE(gpu ? "GPU surface" : "plain window");
    QObject* target = Native::WidgetOf(child_->Handle());
    if (gpu) {
      QWindow* surface = Native::GpuSurfaceOf(child_->Handle());
      ASSERT_TRUE(PumpUntil([&] { return surface->isExposed(); }));
      target = surface;
    }
    PumpFor(50);
    child_->mouse.clear();
    // The second round presses elsewhere, so that its press is no double click.
    const int b = gpu ? 30 : 0;
    const auto post = [&](QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QCoreApplication::postEvent(target, new QMouseEvent(type, QPointF(b + x, y), QPointF(100 + b + x, 100 + y),
                                                          button, buttons, Qt::NoModifier));
    };
    for (int i = 0; i < 50; ++i) post(QEvent::MouseMove, 10 + i, 20 + i % 7, Qt::NoButton, Qt::NoButton);
    post(QEvent::MouseButtonPress, 60, 21, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 50; ++i) post(QEvent::MouseMove, 60 + i, 21 + i % 9, Qt::NoButton, Qt::LeftButton);
    post(QEvent::MouseMove, 150, 70, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_MOUSEMOVE) >= 2; }));
    PumpFor(50);
    ASSERT_EQ(child_->mouse.size(), 3u);
    EXPECT_EQ(child_->mouse[0].Msg, WM_MOUSEMOVE);
    EXPECT_EQ(child_->mouse[0].LParam, MAKELPARAM(b + 59, 20)) << "the last move before the press";
    EXPECT_EQ(child_->mouse[1].Msg, WM_LBUTTONDOWN);
    EXPECT_EQ(child_->mouse[2].Msg, WM_MOUSEMOVE);
    EXPECT_EQ(child_->mouse[2].LParam, MAKELPARAM(b + 150, 70)) << "the latest position";
    EXPECT_EQ(child_->mouse[2].WParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    post(QEvent::MouseButtonRelease, 150, 70, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONUP) == 1; }));
  }
}

}  // namespace
