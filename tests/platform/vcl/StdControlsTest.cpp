// The status bar, the tabbed notebook with its pages, and the memo, on real windows:
// their layout in a parent, the tabs and the page shown, the memo's lines against the
// text of its editor, the names screen readers read, and reading them from a form
// resource.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StandardControls.h"
#include "StdTestForm.h"
#include "TForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TReader.h"
#include "TStatusBar.h"
#include "TTabPage.h"
#include "TTabbedNotebook.h"
#include "TestControls.h"
#include "TestDesktop.h"

namespace {

using namespace Vcl;
using namespace stdtest;

TRect BoundsOf(const TControl* c) { return TRect{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()}; }

// Where the control's window really is in its parent (device pixels).
TRect WindowBoundsOf(TWinControl* c) {
  const RECT r = WindowBoundsInParent(c->Handle());
  return TRect{r.left, r.top, r.right, r.bottom};
}

// The part of the notebook its pages fill, and the same with its origin at 0, 0.
TRect PageAreaOf(TTabbedNotebook* notebook) {
  const RECT r = NotebookPageArea(notebook->Handle());
  return TRect{r.left, r.top, r.right, r.bottom};
}
TRect AtOrigin(const TRect& r) { return TRect{0, 0, r.Width(), r.Height()}; }

std::string Text(const TRect& r) {
  std::string text = "(";
  text += std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x";
  text += std::to_string(r.Height()) + ")";
  return text;
}

// The lines as the user sees them.
std::vector<String> EditorParagraphs(TMemo* memo) { return EditorLines(memo->Handle()); }

class StdControlsTest : public stdtest::ControlsOnAParent {};

// The status bar at the bottom, the notebook at the right and its page inset in the
// frame, the memo filling the page: in the controls' bounds and in their windows,
// at start and after each resize of the parent.
TEST_F(StdControlsTest, LayoutFollowsTheParent) {
  TPanel* parent = MakeParent(912, 571);
  auto* status = new TStatusBar(parent);
  status->SetParent(parent);
  auto* notebook = new TTabbedNotebook(parent);
  notebook->SetBounds(0, 0, 245, 100);
  notebook->SetAlign(alRight);
  notebook->SetParent(parent);
  auto* page = new TTabPage(parent);
  page->SetCaption("Default");
  page->SetParent(notebook);
  auto* memo = new TMemo(parent);
  memo->SetAlign(alClient);
  memo->SetParent(page);
  Show();

  EXPECT_EQ(status->Align(), alBottom);
  // The page fills the notebook's page area, which is the system's; the memo fills the page.
  struct Case {
    int width, height;
    TRect status, notebook;
  };
  const Case cases[] = {
      {912, 571, {0, 552, 912, 571}, {667, 0, 912, 552}},
      {600, 300, {0, 281, 600, 300}, {355, 0, 600, 281}},
      {1000, 700, {0, 681, 1000, 700}, {755, 0, 1000, 681}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    parent->SetBounds(0, 0, c.width, c.height);
    PumpFor(0);
    const TRect pageArea = PageAreaOf(notebook);
    const std::pair<TWinControl*, TRect> expected[] = {
        {status, c.status}, {notebook, c.notebook}, {page, pageArea}, {memo, AtOrigin(pageArea)}};
    for (const auto& [control, bounds] : expected) {
      EXPECT_EQ(Text(BoundsOf(control)), Text(bounds)) << control->ClassName();
      EXPECT_EQ(Text(WindowBoundsOf(control)), Text(bounds)) << control->ClassName() << " window";
    }
  }
}

// One tab per page with its caption; only the active page shows; PageIndex, a
// caption change, a removed page and a real click on a tab all keep tabs and pages
// in step.
TEST_F(StdControlsTest, NotebookShowsTheActivePage) {
  TPanel* parent = MakeParent(600, 400);
  auto* notebook = new TTabbedNotebook(parent);
  notebook->SetAlign(alClient);
  notebook->SetParent(parent);
  std::vector<TTabPage*> pages;
  for (const char* caption : {"Default", "Second", "Third"}) {
    pages.push_back(new TTabPage(parent));
    pages.back()->SetCaption(caption);
    pages.back()->SetParent(notebook);
  }
  Show();
  const HWND bar = notebook->Handle();

  const auto expectShown = [&](int index) {
    SCOPED_TRACE("page " + std::to_string(index));
    EXPECT_EQ(notebook->PageIndex(), index);
    EXPECT_EQ(notebook->ActivePage(), pages[index]);
    EXPECT_EQ(SelectedTab(bar), index);
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
      EXPECT_EQ(pages[i]->Visible(), i == index) << i;
      EXPECT_EQ(IsShownWithin(pages[i]->Handle(), notebook->Handle()), i == index) << i;
    }
  };

  ASSERT_EQ(notebook->PageCount(), 3);
  ASSERT_EQ(TabCount(bar), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(notebook->Pages(i), pages[i]);
    EXPECT_EQ(TabText(bar, i), pages[i]->Caption());
  }
  expectShown(0);

  notebook->SetPageIndex(2);
  expectShown(2);
  notebook->SetPageIndex(7);  // names no page: ignored
  expectShown(2);

  pages[1]->SetCaption("Renamed");
  EXPECT_EQ(TabText(bar, 1), "Renamed");

  // A real click on the first tab.
  const ClientPoint target = TabCenter(bar, 0);
  TestPointer input;
  input.MoveTo(bar, target.x, target.y);
  input.Press(1);
  input.Release(1);
  ASSERT_TRUE(PumpUntil([&] { return notebook->PageIndex() == 0; }));
  expectShown(0);

  delete pages[2];
  pages.pop_back();
  EXPECT_EQ(notebook->PageCount(), 2);
  EXPECT_EQ(TabCount(bar), 2);
  expectShown(0);
}

// Lines and the editor's text are one: lines set before and after the window exists
// show up in the editor, text the user enters shows up in Lines, and recreating the
// window keeps it.
TEST_F(StdControlsTest, MemoLinesAreTheEditorText) {
  TPanel* parent = MakeParent(400, 300);
  auto* memo = new TMemo(parent);
  memo->SetAlign(alClient);
  memo->SetParent(parent);

  const std::vector<std::vector<String>> cases = {
      {},
      {"Memo1"},
      {"Memo1", "", kKoreanLine},
      {"", ""},
      {"no\xC2\xA0"
       "break  and   spaces ",
       "\t tab"},
  };
  memo->Lines().Assign(cases[2]);
  EXPECT_EQ(memo->Lines().Count(), 3);
  EXPECT_EQ(memo->Lines()[2], kKoreanLine);
  Show();
  EXPECT_EQ(EditorParagraphs(memo), cases[2]) << "lines set before the window exists";

  for (const std::vector<String>& lines : cases) {
    SCOPED_TRACE(::testing::PrintToString(lines));
    memo->Lines().Assign(lines);
    EXPECT_EQ(EditorParagraphs(memo), lines);
    EXPECT_EQ(memo->Lines().ToVector(), lines);
    EXPECT_EQ(memo->Lines().Count(), static_cast<int>(lines.size()));
    String text;
    for (const String& line : lines) text += line + "\r\n";
    EXPECT_EQ(memo->Lines().Text(), text);
  }

  // What the user enters at the end of the text, a Korean line among it.
  memo->Lines().Assign({"Memo1"});
  EnterAtEnd(memo->Handle(), "typed\n" + kKoreanLine);
  const std::vector<String> typed = {"Memo1", "typed", kKoreanLine};
  EXPECT_EQ(memo->Lines().ToVector(), typed);
  EXPECT_EQ(memo->Lines()[2], kKoreanLine);

  // Edits through Lines on the live window.
  TStrings& lines = memo->Lines();
  EXPECT_EQ(lines.Add("added"), 3);
  lines.Insert(0, "first");
  lines.Delete(2);
  lines.SetStrings(1, "second");
  const std::vector<String> edited = {"first", "second", kKoreanLine, "added"};
  EXPECT_EQ(EditorParagraphs(memo), edited);
  try {
    lines.Strings(4);
    ADD_FAILURE() << "no exception for index 4 of 4 lines";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (4)");
  }

  lines.SetText("one\r\ntwo\nthree\rfour\r\n");
  const std::vector<String> split = {"one", "two", "three", "four"};
  EXPECT_EQ(EditorParagraphs(memo), split);

  memo->RecreateWnd();
  EXPECT_EQ(EditorParagraphs(memo), split) << "after the window was made again";
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_TRUE(EditorParagraphs(memo).empty());
}

// Screen readers name each window by its caption, or else by its control's name: a
// form and a notebook's page by their captions, a panel by its caption or else its
// name, the notebook, the memo and the status bar by their names; a new caption is the
// new name.
TEST_F(StdControlsTest, EachWindowIsNamedByItsCaptionOrElseItsName) {
  auto* form = ReadTestForm();
  auto* panel = new TPanel(form);
  panel->Name = "Panel1";
  panel->SetCaption("Picture");
  panel->SetBounds(0, 0, 100, 100);
  panel->SetParent(form);
  Show();
  TForm captioned(nullptr);
  captioned.SetCaption("Pryn Direct2D (zandr)");
  captioned.SetBounds(0, 0, 300, 200);
  captioned.HandleNeeded();
  TTabPage* page = form->TabbedNotebook1->Pages(0);

  struct Case {
    const char* what;
    HWND window;
    std::string name;
  };
  const std::vector<Case> cases{
      {"form", captioned.Handle(), "Pryn Direct2D (zandr)"},
      {"panel with a caption", panel->Handle(), "Picture"},
      {"notebook's page", page->Handle(), "Default"},
      {"notebook", form->TabbedNotebook1->Handle(), "TabbedNotebook1"},
      {"memo", form->Memo1->Handle(), "Memo1"},
      {"status bar", form->StatusBar1->Handle(), "StatusBar1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AccessibleNameOf(c.window), c.name);
  }

  panel->SetCaption("");
  page->SetCaption("Notes");
  PumpFor(0);
  EXPECT_EQ(AccessibleNameOf(panel->Handle()), "Panel1") << "a panel without a caption";
  EXPECT_EQ(AccessibleNameOf(page->Handle()), "Notes") << "a page's new caption";
}

// The main form's controls read from a form resource: their properties, the unnamed
// page, the Korean line decoded from its character codes, the inherited font, and
// the layout the form's sizes call for.
TEST_F(StdControlsTest, FormResourceMakesTheControls) {
  auto* form = ReadTestForm();
  ASSERT_NE(form->StatusBar1, nullptr);
  ASSERT_NE(form->TabbedNotebook1, nullptr);
  ASSERT_NE(form->Memo1, nullptr);
  TTabbedNotebook* notebook = form->TabbedNotebook1;
  ASSERT_EQ(notebook->PageCount(), 1);
  TTabPage* page = notebook->Pages(0);
  EXPECT_EQ(page->Caption(), "Default");
  EXPECT_EQ(page->Name, "");
  EXPECT_EQ(form->Memo1->Parent(), page);
  EXPECT_EQ(notebook->TabOrder, 2);
  EXPECT_EQ(notebook->TabFont().Name, "Tahoma");
  EXPECT_EQ(notebook->TabFont().Height, -11);
  EXPECT_EQ(notebook->TabFont().Color, clBtnText);
  EXPECT_EQ(form->Memo1->Align(), alClient);
  const std::vector<String> lines = {"Memo1", "", kKoreanLine};
  EXPECT_EQ(form->Memo1->Lines().ToVector(), lines);

  Show();
  const TRect pageArea = PageAreaOf(notebook);
  const std::pair<TWinControl*, TRect> expected[] = {{form->StatusBar1, {0, 552, 912, 571}},
                                                     {notebook, {667, 0, 912, 552}},
                                                     {page, pageArea},
                                                     {form->Memo1, AtOrigin(pageArea)}};
  for (const auto& [control, bounds] : expected) {
    EXPECT_EQ(Text(WindowBoundsOf(control)), Text(bounds)) << control->ClassName();
  }
  EXPECT_EQ(TabText(notebook->Handle(), 0), "Default");
  EXPECT_EQ(EditorParagraphs(form->Memo1), lines);
}

// Faults in the controls' part of a form resource are errors at their line.
TEST_F(StdControlsTest, BadFormResourcesAreErrors) {
  struct Case {
    const char* what;
    const char* body;
    int line;
    String detail;
  };
  const Case cases[] = {
      {"status bar panels",
       "  object StatusBar1: TStatusBar\n    Panels = <\n      item\n        Width = 50\n      end>\n  end\n", 3,
       "Status bar panels are not supported"},
      {"unknown tab font property", "  object TabbedNotebook1: TTabbedNotebook\n    TabFont.Size = 8\n  end\n", 3,
       "Property Size does not exist"},
      {"memo lines not a list", "  object Memo1: TMemo\n    Lines.Strings = 'Memo1'\n  end\n", 3,
       "Invalid property value for Lines.Strings"},
      {"memo property left out", "  object Memo1: TMemo\n    WordWrap = False\n  end\n", 3,
       "Property WordWrap does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStdTestForm form(nullptr);
    const String text = String("object StdTestForm: TStdTestForm\n") + c.body + "end\n";
    try {
      ReadComponentResource(&form, "TSTDTESTFORM", text);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message, FormResourceErrorMessage("TSTDTESTFORM", c.line, c.detail));
    }
  }
}

}  // namespace
