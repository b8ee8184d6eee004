// The application object's error handling: exceptions that escape a window procedure
// are shown in the error box (an abort silently, a foreign object with an empty
// message) and the next message is handled as usual.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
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

// The icon waits for the first frame; without one it still comes, a moment later.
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

}  // namespace
