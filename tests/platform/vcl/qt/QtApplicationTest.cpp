// The application object on Qt: the program's icon on its windows once the first frame
// is up, or a moment later when no frame comes; one error box at a time. (Who owns the
// box is the same on both systems: ApplicationTest.cpp.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

#include "QtWindows.h"
#include "TApplication.h"
#include "TPanel.h"
#include "TestApplication.h"

namespace {

// A panel whose window procedure fails on WM_CLOSE, which stops there.
class ThrowingPanel : public Vcl::TPanel {
 public:
  using Vcl::TPanel::TPanel;
  int handled = 0;

  void WndProc(TMessage& m) override {
    if (m.Msg == WM_CLOSE) {
      ++handled;
      throw Vcl::EReadError("Stream read error");
    }
    Vcl::TPanel::WndProc(m);
  }
};

TEST(ApplicationIcon, ComesWithoutAFrameToo) {
  TestApplication();
  Vcl::Application->Initialize();
  QElapsedTimer waited;
  waited.start();
  while (QApplication::windowIcon().isNull() && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

// The error box's modal loop dispatches messages; a failure in one of them is written
// out, but the user gets one box, not a box over a box.
TEST(ApplicationErrorBox, ASecondFailureWhileTheBoxIsOpenOpensNoSecondBox) {
  TestApplication();
  Vcl::Application->Initialize();
  ThrowingPanel panel(nullptr);

  std::vector<QMessageBox*> boxes;
  bool scheduled = false, failedAgain = false;
  QTimer watcher;
  watcher.setInterval(10);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (boxes.empty() || boxes.back() != box) boxes.push_back(box);
    if (!scheduled) {
      // The next failure comes while the first box is still open.
      scheduled = true;
      QTimer::singleShot(0, [&] {
        Native::SendMessage(panel.Handle(), WM_CLOSE, 0, 0);
        failedAgain = true;
      });
      return;
    }
    if (failedAgain || boxes.size() > 1) box->accept();
  });
  watcher.start();

  testing::internal::CaptureStderr();
  Native::SendMessage(panel.Handle(), WM_CLOSE, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(failedAgain);
  EXPECT_EQ(panel.handled, 2);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(err, "Stream read error\nStream read error\n") << "both failures are written out";
}

}  // namespace
