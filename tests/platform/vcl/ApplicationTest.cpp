// The application object's error handling: exceptions that escape a window procedure
// are shown in the error box (an abort silently, a foreign object with an empty
// message) and the next message is handled as usual; the box is owned by the main form
// while the form shows.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "NativeWindow.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "TForm.h"
#include "TPanel.h"
#include "TestDesktop.h"

namespace {

// A panel whose window procedure throws what the test asks for on WM_CLOSE. The message
// stops there: its default processing would close the window.
class ThrowingPanel : public Vcl::TPanel {
 public:
  using Vcl::TPanel::TPanel;
  std::function<void()> onClose;
  int handled = 0;

  void WndProc(TMessage& m) override {
    if (m.Msg == WM_CLOSE) {
      ++handled;
      onClose();
      return;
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
  EnsureTestDesktop();
  Vcl::Application->Initialize();
  ThrowingPanel panel(nullptr);
  panel.onClose = GetParam().raise;

  ErrorBoxWatcher watcher;
  const std::vector<std::string>& texts = watcher.texts;
  const std::vector<std::string>& titles = watcher.titles;

  testing::internal::CaptureStderr();
  SendToWindow(panel.Handle(), WM_CLOSE, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  SendToWindow(panel.Handle(), WM_CLOSE, 0, 0);

  EXPECT_EQ(panel.handled, 2) << "the next message is handled as usual";
  std::vector<std::string> expected = GetParam().boxes;
  expected.insert(expected.end(), GetParam().boxes.begin(), GetParam().boxes.end());
  EXPECT_EQ(texts, expected);
  for (const std::string& title : titles) EXPECT_EQ(title, "Pryn");
  if (!GetParam().boxes.empty()) {
    EXPECT_EQ(err, GetParam().boxes[0] + "\n") << "one line on standard error";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ApplicationErrors,
                         ::testing::Values(BoxCase{"PlatformException",
                                                   [] { throw Vcl::EReadError("Stream read error"); },
                                                   {"Stream read error"}},
                                           BoxCase{"Abort", [] { throw Vcl::EAbort("quietly"); }, {}},
                                           BoxCase{"ForeignObject", [] { throw std::runtime_error("not ours"); }, {""}},
                                           BoxCase{"NoException", [] {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// The box is owned by the main form while the form shows: it stays in front of the form,
// and the form takes no input until the box is closed. With the form hidden the box has
// no owner. (Last in this file: the form stays the application's main form.)
TEST(ApplicationErrorBox, OwnedByTheMainFormWhileItShowsAndByNoneWhenHidden) {
  EnsureTestDesktop();
  Vcl::Application->Initialize();
  TBoxOwnerForm* form = nullptr;
  Vcl::Application->CreateForm(form);
  ASSERT_EQ(Vcl::Application->MainForm(), form);
  form->Show();
  const HWND window = form->Handle();
  ASSERT_TRUE(PumpUntil([&] { return IsOnScreen(window); }));

  ErrorBoxWatcher watcher;
  const Vcl::Exception error("Stream read error");
  testing::internal::CaptureStderr();
  Vcl::Application->ShowException(&error);
  ASSERT_EQ(watcher.owners.size(), 1u);
  EXPECT_EQ(watcher.owners[0], window);
  EXPECT_FALSE(watcher.ownersTookInput[0]) << "the form takes no input while the box is open";
  EXPECT_TRUE(TakesInput(window)) << "and takes it again afterwards";

  Native::SetVisible(window, false);
  ASSERT_TRUE(PumpUntil([&] { return !IsOnScreen(window); }));
  Vcl::Application->ShowException(&error);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(watcher.owners.size(), 2u);
  EXPECT_EQ(watcher.owners[1], nullptr) << "a hidden form owns no box";
}

}  // namespace
