// At a screen scale factor of 2 the main form's status bar, notebook, page and memo
// are laid out in device pixels at twice their 96-DPI sizes, the notebook's insets
// included, and fonts keep their 96-DPI size on screen. A process of its own, since
// Qt reads the scale factor once, when the application starts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTabBar>
#include <cstdlib>
#include <string>

#include "NativeWindow.h"
#include "QtWindows.h"
#include "StandardControls.h"
#include "StdTestForm.h"
#include "TReader.h"
#include "TTabPage.h"
#include "Xvfb.h"

namespace {

using namespace Vcl;
using namespace stdtest;

std::string Text(int left, int top, int width, int height) {
  std::string text = "(";
  text += std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x";
  text += std::to_string(height) + ")";
  return text;
}

TEST(StdControlsScaled, LayoutAndFontsAtTwiceTheDensity) {
  EnsureXvfb(2400, 1600);
  setenv("QT_SCALE_FACTOR", "2", 1);
  Native::EnsureApplication();
  ASSERT_EQ(Native::ScreenPixelRatio(), 2.0);
  RegisterStandardControls();

  TStdTestForm form(nullptr);
  ReadComponentResource(&form, "TSTDTESTFORM", kFormResource);
  form.ChangeScale(192, 96);  // as the form does for a screen of twice 96 DPI
  form.HandleNeeded();
  Native::SetVisible(form.Handle(), true);
  QElapsedTimer timer;
  timer.start();
  while (!Native::WidgetOf(form.Memo1->Handle())->isVisible() && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  TTabPage* page = form.TabbedNotebook1->Pages(0);
  ASSERT_NE(page, nullptr);

  // Device pixels in the controls' bounds, and half of them in Qt's logical geometry.
  struct Case {
    TWinControl* control;
    int left, top, width, height;
  };
  const Case cases[] = {
      {form.StatusBar1, 0, 1104, 1824, 38},
      {form.TabbedNotebook1, 1334, 0, 490, 1104},
      {page, 8, 48, 474, 1048},
      {form.Memo1, 0, 0, 474, 1048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->ClassName());
    EXPECT_EQ(Text(c.control->Left(), c.control->Top(), c.control->Width(), c.control->Height()),
              Text(c.left, c.top, c.width, c.height));
    const QRect g = Native::WidgetOf(c.control->Handle())->geometry();
    EXPECT_EQ(Text(g.left(), g.top(), g.width(), g.height()), Text(c.left / 2, c.top / 2, c.width / 2, c.height / 2));
  }

  // Font heights were scaled to device pixels; on screen they are the 96-DPI sizes.
  EXPECT_EQ(form.Memo1->Font().Height, -26);
  EXPECT_EQ(form.TabbedNotebook1->TabFont().Height, -22);
  EXPECT_EQ(Native::WidgetOf(form.Memo1->Handle())->font().pixelSize(), 13);
  const QTabBar* bar = Native::WidgetOf(form.TabbedNotebook1->Handle())->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->font().pixelSize(), 11);
}

}  // namespace
