// The application object on Qt: the program's icon on its windows once the first frame
// is up, or a moment later when no frame comes; one error box at a time, owned by the
// main form while the form shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <string>
#include <vector>

#include "QtWindows.h"
#include "TApplication.h"
#include "TForm.h"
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

// A main form without a form resource.
class TBoxOwnerForm : public Vcl::TForm {
 public:
  VCL_CLASS_NAME(TBoxOwnerForm)
  using Vcl::TForm::TForm;
  void AfterConstruction() override {
    SetCaption("Box owner");
    SetBounds(0, 0, 300, 200);
  }
};

// The box is the main form's child while the form shows: it stays in front of the form
// (the form's window is its transient parent), and the form takes no input until the
// box is closed. With the form hidden the box has no owner.
TEST(ApplicationErrorBox, OwnedByTheMainFormWhileItShowsAndByNoneWhenHidden) {
  TestApplication();
  Vcl::Application->Initialize();
  TBoxOwnerForm* form = nullptr;
  Vcl::Application->CreateForm(form);
  ASSERT_EQ(Vcl::Application->MainForm(), form);
  form->Show();
  QWidget* window = Native::WidgetOf(form->Handle());
  ASSERT_NE(window, nullptr);
  QElapsedTimer waited;
  waited.start();
  while (!window->isVisible() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(window->isVisible());

  // What each box showed of its owner, noted from inside the box's modal loop.
  struct Seen {
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
  };
  std::vector<Seen> seen;
  QTimer watcher;
  watcher.setInterval(10);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->windowHandle()) return;
    seen.push_back({box->parentWidget(), box->windowHandle()->transientParent()});
    box->accept();
  });
  watcher.start();

  const Vcl::Exception error("Stream read error");
  testing::internal::CaptureStderr();
  Vcl::Application->ShowException(&error);
  window->hide();
  Vcl::Application->ShowException(&error);
  testing::internal::GetCapturedStderr();

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].parent, window);
  EXPECT_EQ(seen[0].transientParent, window->windowHandle());
  EXPECT_EQ(seen[1].parent, nullptr) << "a hidden form owns no box";
}

}  // namespace
