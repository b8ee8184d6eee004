// The application object's error handling: exceptions that escape a window procedure
// are shown in the error box (an abort silently, a foreign object with an empty
// message) and the next message is handled as usual.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <vector>

#include "NativeWindow.h"
#include "TApplication.h"
#include "TPanel.h"
#include "TestApplication.h"

namespace {

// A panel whose window procedure throws what the test asks for on WM_CLOSE.
class ThrowingPanel : public Vcl::TPanel {
 public:
  using Vcl::TPanel::TPanel;
  std::function<void()> onClose;
  int handled = 0;

  void WndProc(TMessage& m) override {
    if (m.Msg == WM_CLOSE) {
      ++handled;
      onClose();
    }
    Vcl::TPanel::WndProc(m);
  }
};

struct BoxCase {
  const char* name;
  std::function<void()> raise;
  std::vector<std::string> boxes;  // the error boxes' texts
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class ApplicationErrors : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ApplicationErrors, EscapingExceptionsAreShownAndTheLoopGoesOn) {
  TestApplication();
  Vcl::Application->Initialize();
  ThrowingPanel panel(nullptr);
  panel.onClose = GetParam().raise;

  std::vector<std::string> texts, titles;
  QTimer watcher;
  watcher.setInterval(10);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      texts.push_back(box->text().toStdString());
      titles.push_back(box->windowTitle().toStdString());
      box->accept();
    }
  });
  watcher.start();

  testing::internal::CaptureStderr();
  Native::SendMessage(panel.Handle(), WM_CLOSE, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  Native::SendMessage(panel.Handle(), WM_CLOSE, 0, 0);

  EXPECT_EQ(panel.handled, 2) << "the next message is handled as usual";
  std::vector<std::string> expected = GetParam().boxes;
  expected.insert(expected.end(), GetParam().boxes.begin(), GetParam().boxes.end());
  EXPECT_EQ(texts, expected);
  for (const std::string& title : titles) EXPECT_EQ(title, "Pryn");
  if (!GetParam().boxes.empty()) {
    EXPECT_EQ(err, GetParam().boxes[0] + "\n") << "one line on standard error";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ApplicationErrors,
    ::testing::Values(BoxCase{"PlatformException", [] { throw Vcl::EReadError("Stream read error"); }, {"Stream read error"}},
                      BoxCase{"Abort", [] { throw Vcl::EAbort("quietly"); }, {}},
                      BoxCase{"ForeignObject", [] { throw std::runtime_error("not ours"); }, {""}},
                      BoxCase{"NoException", [] {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The error box's modal loop dispatches messages; a failure in one of them is written
// out, but the user gets one box, not a box over a box.
TEST(ApplicationErrorBox, ASecondFailureWhileTheBoxIsOpenOpensNoSecondBox) {
  TestApplication();
  Vcl::Application->Initialize();
  ThrowingPanel panel(nullptr);
  panel.onClose = [] { throw Vcl::EReadError("Stream read error"); };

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
