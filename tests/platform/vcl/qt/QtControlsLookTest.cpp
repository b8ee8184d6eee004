// The standard controls' fonts as Qt draws them, on the test's own Xvfb: the fonts a
// form resource gives the memo and the tabs, and real glyphs for the Korean line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QGlyphRun>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTabBar>
#include <QTextLayout>
#include <string>
#include <vector>

#include "QtWindows.h"
#include "StandardControls.h"
#include "StdTestForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TReader.h"
#include "TTabbedNotebook.h"
#include "TestDesktop.h"
#include "XInput.h"

namespace {

using namespace Vcl;
using namespace stdtest;

QWidget* WidgetOf(TWinControl* control) { return Native::WidgetOf(control->Handle()); }

QPlainTextEdit* EditorOf(TMemo* memo) { return static_cast<QPlainTextEdit*>(WidgetOf(memo)); }

QTabBar* TabBarOf(TTabbedNotebook* notebook) {
  return WidgetOf(notebook)->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
}

class QtControlsLook : public stdtest::ControlsOnAParent {};

// The memo sets no font of its own, so it has the form's; the tabs have TabFont.
TEST_F(QtControlsLook, FormResourceFontsReachTheWidgets) {
  auto* form = ReadTestForm();
  ASSERT_NE(form->TabbedNotebook1, nullptr);
  ASSERT_NE(form->Memo1, nullptr);
  TTabbedNotebook* notebook = form->TabbedNotebook1;
  Show();

  const QFont memoFont = EditorOf(form->Memo1)->font();
  EXPECT_EQ(memoFont.family().toStdString(), "DejaVu Sans");
  EXPECT_EQ(memoFont.pixelSize(), 13);
  const QFont tabFont = TabBarOf(notebook)->font();
  EXPECT_EQ(tabFont.family().toStdString(), "Tahoma");
  EXPECT_EQ(tabFont.pixelSize(), 11);
}

// Every character of the Korean line has a real glyph in the memo's font, found by
// font fallback where the named font has none.
TEST_F(QtControlsLook, KoreanLineHasRealGlyphs) {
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
    for (quint32 glyph : run.glyphIndexes())
      EXPECT_NE(glyph, 0u) << "a missing glyph in " << run.rawFont().familyName().toStdString();
  }
  for (const QChar c : text) {
    if (c.script() != QChar::Script_Hangul) continue;
    bool found = false;
    for (const QGlyphRun& run : runs) found = found || run.rawFont().supportsCharacter(c);
    EXPECT_TRUE(found) << "no font for U+" << std::hex << static_cast<int>(c.unicode());
  }
}

// Tab in a memo moves the focus on to the next control, as the platform's memo does
// by default, instead of entering a tab; what is typed then goes to that control.
TEST_F(QtControlsLook, TabInAMemoMovesTheFocusOn) {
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
  ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == WidgetOf(first); }));
  input.Key("Tab");
  EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == WidgetOf(second); }))
      << "the focus stayed in the first memo";
  input.Type("x");
  EXPECT_TRUE(PumpUntil([&] { return second->Lines().Text().find('x') != String::npos; }));
  EXPECT_EQ(first->Lines().ToVector(), std::vector<String>{"one"}) << "no tab entered";
}

// The first control that takes the focus has it when the window shows, and the
// control that had it has it again when the window is activated after another one, as
// on Windows.
TEST_F(QtControlsLook, TheFirstControlHasTheFocusAndTheFocusComesBackOnActivation) {
  TPanel* parent = MakeParent(400, 300);
  auto* first = new TMemo(parent);
  first->SetBounds(0, 0, 200, 300);
  first->SetParent(parent);
  auto* second = new TMemo(parent);
  second->SetBounds(200, 0, 200, 300);
  second->SetParent(parent);
  Show();
  // A desktop's window manager activates a window that shows; the test's Xvfb has none.
  QWidget* window = WidgetOf(parent)->window();
  window->activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == window; }));
  EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == WidgetOf(first); }))
      << "the first memo has no focus after the window shows";

  XInput input;
  const QPoint inSecond = WidgetOf(second)->mapToGlobal(QPoint(100, 150));
  input.MoveTo(inSecond.x(), inSecond.y());
  input.Press(1);
  input.Release(1);
  ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == WidgetOf(second); }));

  QWidget other;
  other.setGeometry(450, 50, 200, 150);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &other; }));
  EXPECT_NE(QApplication::focusWidget(), WidgetOf(second));

  window->activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == window; }));
  EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == WidgetOf(second); }))
      << "the focus did not come back to the second memo";
}

}  // namespace
