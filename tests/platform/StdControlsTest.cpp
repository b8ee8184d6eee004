// The status bar, the tabbed notebook with its pages, and the memo, on real windows
// under a private Xvfb: their layout in a parent, the tabs and the page shown, the
// memo's lines against the text of its editor, and reading them from a form resource.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NativeWindow.h"
#include "StandardControls.h"
#include "StdTestForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TestApplication.h"
#include "TReader.h"
#include "TStatusBar.h"
#include "TTabPage.h"
#include "TTabbedNotebook.h"
#include "XInput.h"
#include "Xvfb.h"

namespace {

using namespace Vcl;
using namespace stdtest;

QWidget* WidgetOf(TWinControl* control) { return Native::WidgetOf(control->Handle()); }

QPlainTextEdit* EditorOf(TMemo* memo) { return static_cast<QPlainTextEdit*>(WidgetOf(memo)); }

QTabBar* TabBarOf(TTabbedNotebook* notebook) {
  return WidgetOf(notebook)->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
}

TRect BoundsOf(const TControl* c) { return TRect{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()}; }

// Where the control's window really is in its parent (device pixels; the tests run at
// a pixel ratio of 1, where Qt's logical pixels are device pixels).
TRect WindowBoundsOf(TWinControl* c) {
  const QRect g = WidgetOf(c)->geometry();
  return TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

std::string Text(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x" +
         std::to_string(r.Height()) + ")";
}

// The lines as the user sees them: the editor's paragraphs, without the empty one
// after the last line break.
std::vector<String> EditorParagraphs(TMemo* memo) {
  std::vector<String> lines;
  for (QTextBlock b = EditorOf(memo)->document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

class StdControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureXvfb();
    Native::EnsureApplication();
    RegisterStandardControls();
  }

  void TearDown() override {
    delete parent_;
    QCoreApplication::processEvents();
  }

  // A shown top-level panel of width x height device pixels to hold the controls.
  TPanel* MakeParent(int width, int height) {
    parent_ = new TPanel(nullptr);
    parent_->SetBounds(0, 0, width, height);
    return parent_;
  }

  void Show() {
    parent_->HandleNeeded();
    Native::SetVisible(parent_->Handle(), true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return WidgetOf(parent_)->isVisible(); }));
  }

  TPanel* parent_ = nullptr;
};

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
  struct Case {
    int width, height;
    TRect status, notebook, page, memo;
  };
  const Case cases[] = {
      {912, 571, {0, 552, 912, 571}, {667, 0, 912, 552}, {4, 24, 241, 548}, {0, 0, 237, 524}},
      {600, 300, {0, 281, 600, 300}, {355, 0, 600, 281}, {4, 24, 241, 277}, {0, 0, 237, 253}},
      {1000, 700, {0, 681, 1000, 700}, {755, 0, 1000, 681}, {4, 24, 241, 677}, {0, 0, 237, 653}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    parent->SetBounds(0, 0, c.width, c.height);
    QCoreApplication::processEvents();
    const std::pair<TWinControl*, TRect> expected[] = {
        {status, c.status}, {notebook, c.notebook}, {page, c.page}, {memo, c.memo}};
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
  QTabBar* bar = TabBarOf(notebook);
  ASSERT_NE(bar, nullptr);

  const auto expectShown = [&](int index) {
    SCOPED_TRACE("page " + std::to_string(index));
    EXPECT_EQ(notebook->PageIndex(), index);
    EXPECT_EQ(notebook->ActivePage(), pages[index]);
    EXPECT_EQ(bar->currentIndex(), index);
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
      EXPECT_EQ(pages[i]->Visible(), i == index) << i;
      EXPECT_EQ(WidgetOf(pages[i])->isVisibleTo(WidgetOf(notebook)), i == index) << i;
    }
  };

  ASSERT_EQ(notebook->PageCount(), 3);
  ASSERT_EQ(bar->count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(notebook->Pages(i), pages[i]);
    EXPECT_EQ(bar->tabText(i).toStdString(), pages[i]->Caption());
  }
  expectShown(0);

  notebook->SetPageIndex(2);
  expectShown(2);
  notebook->SetPageIndex(7);  // names no page: ignored
  expectShown(2);

  pages[1]->SetCaption("Renamed");
  EXPECT_EQ(bar->tabText(1).toStdString(), "Renamed");

  // A real click on the first tab, through the X server.
  const QPoint target = bar->mapToGlobal(bar->tabRect(0).center());
  XInput input;
  input.MoveTo(target.x(), target.y());
  input.Press(1);
  input.Release(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return notebook->PageIndex() == 0; }));
  expectShown(0);

  delete pages[2];
  pages.pop_back();
  EXPECT_EQ(notebook->PageCount(), 2);
  EXPECT_EQ(bar->count(), 2);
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
      {"no\xC2\xA0" "break  and   spaces ", "\t tab"},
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
  QTextCursor cursor(EditorOf(memo)->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromStdString("typed\n" + kKoreanLine));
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
  EXPECT_TRUE(EditorOf(memo)->document()->isEmpty());
}

// Tab in a memo moves the focus on to the next control, as the platform's memo does
// by default, instead of entering a tab; what is typed then goes to that control.
TEST_F(StdControlsTest, TabInAMemoMovesTheFocusOn) {
  TPanel* parent = MakeParent(400, 300);
  auto* first = new TMemo(parent);
  first->SetBounds(0, 0, 200, 300);
  first->SetParent(parent);
  auto* second = new TMemo(parent);
  second->SetBounds(200, 0, 200, 300);
  second->SetParent(parent);
  first->Lines().Assign({"one"});
  second->Lines().Assign({"two"});
  Show();

  XInput input;
  const QPoint inFirst = WidgetOf(first)->mapToGlobal(QPoint(100, 150));
  input.MoveTo(inFirst.x(), inFirst.y());
  input.Press(1);
  input.Release(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == WidgetOf(first); }));
  input.Key("Tab");
  EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == WidgetOf(second); }))
      << "the focus stayed in the first memo";
  input.Type("x");
  EXPECT_TRUE(ProcessEventsUntil([&] { return second->Lines().Text().find('x') != String::npos; }));
  EXPECT_EQ(first->Lines().ToVector(), std::vector<String>{"one"}) << "no tab entered";
}

// Screen readers name each control by its caption, or else by its name: the memo and
// the notebook by their names, a panel by its caption.
TEST_F(StdControlsTest, ControlsHaveAccessibleNames) {
  auto* form = new TStdTestForm(nullptr);
  parent_ = form;
  ReadComponentResource(form, "TSTDTESTFORM", kFormResource);
  auto* panel = new TPanel(form);
  panel->Name = "Panel1";
  panel->SetCaption("Picture");
  panel->SetBounds(0, 0, 100, 100);
  panel->SetParent(form);
  Show();
  const auto name = [](TWinControl* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(WidgetOf(control));
    return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string("(not accessible)");
  };
  EXPECT_EQ(name(form->Memo1), "Memo1");
  EXPECT_EQ(name(form->TabbedNotebook1), "TabbedNotebook1");
  EXPECT_EQ(name(panel), "Picture");
  panel->SetCaption("");
  EXPECT_EQ(name(panel), "Panel1");
}

// The main form's controls read from a form resource: their properties, the unnamed
// page, the Korean line decoded from its character codes, the inherited font, and
// the layout the form's sizes call for.
TEST_F(StdControlsTest, FormResourceMakesTheControls) {
  auto* form = new TStdTestForm(nullptr);
  parent_ = form;
  ReadComponentResource(form, "TSTDTESTFORM", kFormResource);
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
  const std::pair<TWinControl*, TRect> expected[] = {{form->StatusBar1, {0, 552, 912, 571}},
                                                     {notebook, {667, 0, 912, 552}},
                                                     {page, {4, 24, 241, 548}},
                                                     {form->Memo1, {0, 0, 237, 524}}};
  for (const auto& [control, bounds] : expected) {
    EXPECT_EQ(Text(WindowBoundsOf(control)), Text(bounds)) << control->ClassName();
  }
  EXPECT_EQ(TabBarOf(notebook)->tabText(0).toStdString(), "Default");
  EXPECT_EQ(EditorParagraphs(form->Memo1), lines);

  // The memo sets no font of its own, so it has the form's; the tabs have TabFont.
  const QFont memoFont = EditorOf(form->Memo1)->font();
  EXPECT_EQ(memoFont.family().toStdString(), "DejaVu Sans");
  EXPECT_EQ(memoFont.pixelSize(), 13);
  const QFont tabFont = TabBarOf(notebook)->font();
  EXPECT_EQ(tabFont.family().toStdString(), "Tahoma");
  EXPECT_EQ(tabFont.pixelSize(), 11);
}

// Every character of the Korean line has a real glyph in the memo's font, found by
// font fallback where the named font has none.
TEST_F(StdControlsTest, KoreanLineHasRealGlyphs) {
  TPanel* parent = MakeParent(400, 300);
  parent->Font().Name = "Tahoma";
  auto* memo = new TMemo(parent);
  memo->SetParent(parent);
  memo->Lines().Assign({kKoreanLine});
  Show();

  const QString text = QString::fromStdString(memo->Lines()[0]);
  QTextLayout layout(text, EditorOf(memo)->font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  ASSERT_FALSE(runs.isEmpty());
  for (const QGlyphRun& run : runs) {
    for (quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << "a missing glyph in " << run.rawFont().familyName().toStdString();
  }
  for (const QChar c : text) {
    if (c.script() != QChar::Script_Hangul) continue;
    bool found = false;
    for (const QGlyphRun& run : runs) found = found || run.rawFont().supportsCharacter(c);
    EXPECT_TRUE(found) << "no font for U+" << std::hex << static_cast<int>(c.unicode());
  }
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
      {"status bar panels", "  object StatusBar1: TStatusBar\n    Panels = <\n      item\n        Width = 50\n      end>\n  end\n",
       3, "Status bar panels are not supported"},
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
