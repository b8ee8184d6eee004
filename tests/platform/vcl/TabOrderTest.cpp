// The keyboard's way through a form, with real key presses: the controls made out of
// their TabOrder, one inside a notebook's page and one on a page that does not show;
// Tab and Shift+Tab visit the tab stops by TabOrder within each parent, a notebook
// before the controls on its page, the hidden page's control never, and type nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StandardControls.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TTabPage.h"
#include "TTabbedNotebook.h"
#include "TestDesktop.h"

namespace {

using namespace Vcl;

class TabOrderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureTestDesktop();
    RegisterStandardControls();
  }

  void SetUp() override {
    form_ = new TPanel(nullptr);
    form_->SetBounds(40, 40, 640, 300);
    // Made in another order than TabOrder's: the last tab stop first.
    last_ = Memo("Last", form_, 2, 420);
    notebook_ = new TTabbedNotebook(form_);
    notebook_->Name = "Notebook";
    notebook_->SetBounds(210, 10, 200, 280);
    notebook_->TabOrder = 1;
    notebook_->SetParent(form_);
    auto* shown = new TTabPage(form_);
    shown->SetCaption("Shown");
    shown->SetParent(notebook_);
    auto* hidden = new TTabPage(form_);
    hidden->SetCaption("Hidden");
    hidden->SetParent(notebook_);
    inPage_ = Memo("InPage", shown, 0, 0);
    onHiddenPage_ = Memo("OnHiddenPage", hidden, 0, 0);
    first_ = Memo("First", form_, 0, 0);
    notebook_->SetPageIndex(0);
    form_->HandleNeeded();
    ASSERT_TRUE(ShowAndWaitOnScreen(form_->Handle()));
    ASSERT_TRUE(ActivateAndWait(form_->Handle()));
  }

  void TearDown() override {
    delete form_;
    PumpFor(0);
  }

  // A memo of the given TabOrder at `left` in `parent`, whose one line is its name.
  TMemo* Memo(const char* name, TWinControl* parent, int tabOrder, int left) {
    auto* memo = new TMemo(form_);
    memo->Name = name;
    memo->SetBounds(left, 10, 190, 200);
    memo->TabOrder = tabOrder;
    memo->SetParent(parent);
    memo->Lines().Assign({name});
    return memo;
  }

  // The tab stop with the keyboard focus, once it settles on `expected`; else whichever
  // has it (null: none of them).
  TWinControl* FocusedStop(TWinControl* expected) {
    const std::vector<TWinControl*> stops{first_, notebook_, inPage_, last_, onHiddenPage_};
    PumpUntil([&] { return HasKeyboardFocus(expected->Handle()); });
    for (TWinControl* stop : stops) {
      if (HasKeyboardFocus(stop->Handle())) return stop;
    }
    return nullptr;
  }

  std::vector<std::vector<String>> Texts() const {
    std::vector<std::vector<String>> texts;
    for (TMemo* memo : {first_, inPage_, last_, onHiddenPage_}) texts.push_back(memo->Lines().ToVector());
    return texts;
  }

  static const char* NameOf(const TWinControl* control) { return control ? control->Name.c_str() : "(none)"; }

  TPanel* form_ = nullptr;
  TMemo *first_ = nullptr, *inPage_ = nullptr, *onHiddenPage_ = nullptr, *last_ = nullptr;
  TTabbedNotebook* notebook_ = nullptr;
};

TEST_F(TabOrderTest, TabAndShiftTabGoByTabOrderParentFirstPastTheHiddenPage) {
  const auto texts = Texts();
  // The first focus goes to the first tab stop that holds none, as a tabbed dialog
  // starts in its page.
  EXPECT_STREQ(NameOf(FocusedStop(first_)), "First");

  struct Step {
    bool shift;
    TWinControl* then;
  };
  const std::vector<Step> steps{
      {false, notebook_}, {false, inPage_}, {false, last_},    {false, first_},  // round the end
      {true, last_},      {true, inPage_},  {true, notebook_}, {true, first_},  {true, last_},
  };
  TestKeyboard keyboard;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(std::string("step ") + std::to_string(i) + (steps[i].shift ? ": Shift+Tab" : ": Tab"));
    keyboard.Tab(steps[i].shift);
    EXPECT_STREQ(NameOf(FocusedStop(steps[i].then)), NameOf(steps[i].then));
  }
  EXPECT_EQ(Texts(), texts) << "a Tab was typed into a memo";
}

// With one tab stop only, Tab and Shift+Tab have nowhere to go: they keep the focus
// where it is and type nothing.
TEST_F(TabOrderTest, ALoneTabStopKeepsTheFocusAndTypesNothing) {
  delete last_;
  delete notebook_;
  last_ = inPage_ = onHiddenPage_ = nullptr;
  notebook_ = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return HasKeyboardFocus(first_->Handle()); }));
  const std::vector<String> text = first_->Lines().ToVector();
  TestKeyboard keyboard;
  for (bool shift : {false, true, false}) {
    keyboard.Tab(shift);
    PumpFor(50);
    EXPECT_TRUE(HasKeyboardFocus(first_->Handle()));
  }
  EXPECT_EQ(first_->Lines().ToVector(), text) << "a Tab was typed into the memo";
}

}  // namespace
