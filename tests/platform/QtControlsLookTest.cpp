// The standard controls' fonts as Qt draws them, on the test's own Xvfb: the fonts a
// form resource gives the memo and the tabs, and real glyphs for the Korean line.
#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTabBar>
#include <QTextLayout>
#include <string>
#include <vector>

#include "NativeWindow.h"
#include "StandardControls.h"
#include "StdTestForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TReader.h"
#include "TTabbedNotebook.h"
#include "TestDesktop.h"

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
  auto* form = new TStdTestForm(nullptr);
  parent_ = form;
  ReadComponentResource(form, "TSTDTESTFORM", kFormResource);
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
    for (quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << "a missing glyph in " << run.rawFont().familyName().toStdString();
  }
  for (const QChar c : text) {
    if (c.script() != QChar::Script_Hangul) continue;
    bool found = false;
    for (const QGlyphRun& run : runs) found = found || run.rawFont().supportsCharacter(c);
    EXPECT_TRUE(found) << "no font for U+" << std::hex << static_cast<int>(c.unicode());
  }
}

}  // namespace
