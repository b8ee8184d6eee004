// A form on a desktop of two screens of different scale: the form's first layout is at
// the scale of the screen its window opens on, the one at its position, whichever is
// the primary screen, and the window opens there.
//
// Qt's offscreen platform makes the two screens (it reads them from a file), so no
// display is needed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "NativeWindow.h"
#include "QtWindows.h"
#include "StandardControls.h"
#include "TForm.h"
#include "TReader.h"
#include "TempFolder.h"

namespace {

class TScreenTestForm : public Vcl::TForm {
 public:
  VCL_CLASS_NAME(TScreenTestForm)
  using TForm::TForm;
};

class FormScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The primary screen is the one at the origin, at scale 1; right of it, one at scale 2.
    // The right one's scale is its logical resolution's, twice the base, over twice the
    // pixels: Qt takes a window's ratio from that on every version, while a ratio of the
    // platform's own reaches Qt 6.8's windows on no screen of the offscreen platform.
    // In a folder of this run's own: Qt reads the file again as it makes its screens,
    // and another run writing a file of the same name would cut it short under it.
    // Kept until the process ends, after the application object.
    static const TTempFolder folder("pryn-screens");
    const std::string config = folder / "screens.json";
    std::FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(R"({"screens": [
      {"name": "Left", "x": 0, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
      {"name": "Right", "x": 1000, "y": 0, "width": 2000, "height": 1600, "logicalDpi": 192, "logicalBaseDpi": 96, "dpr": 1}
    ]})",
               file);
    std::fclose(file);
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    Native::EnsureApplication();
    Vcl::RegisterStandardControls();
  }
};

TEST_F(FormScreen, FirstLayoutIsAtTheScaleOfTheScreenAtTheFormsPosition) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  ASSERT_EQ(QGuiApplication::primaryScreen()->name().toStdString(), "Left");
  const struct {
    int left;            // the form's position in its resource
    const char* screen;  // where its window opens
    int width, height;   // its client size, device pixels
  } cases[] = {{0, "Left", 300, 200}, {1200, "Right", 600, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    TScreenTestForm form(nullptr);
    ReadComponentResource(&form, "TSCREENTESTFORM",
                          "object ScreenTestForm: TScreenTestForm\n  Left = " + std::to_string(c.left) +
                              "\n  Top = 0\n  ClientWidth = 300\n  ClientHeight = 200\n  PixelsPerInch = 96\nend\n");
    EXPECT_EQ(form.ClientWidth(), c.width);
    EXPECT_EQ(form.ClientHeight(), c.height);

    form.HandleNeeded();
    QWidget* window = Native::WidgetOf(form.Handle());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->screen(), nullptr);
    EXPECT_EQ(window->screen()->name().toStdString(), c.screen);
    EXPECT_EQ(window->width(), 300) << "logical pixels of the screen it opens on";
    int width = 0, height = 0;
    Native::GetClientSize(form.Handle(), &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

// The window moved from screen to screen, as a user drags it: Qt moves it to each
// screen, and the form rescales its controls and fonts to that screen's scale and lays
// them out again, in device pixels, without drift: back on a screen, the layout is the
// one it had there before.
TEST_F(FormScreen, AWindowMovedToAScreenOfAnotherScaleIsLaidOutAtThatScale) {
  TScreenTestForm form(nullptr);
  ReadComponentResource(&form, "TSCREENTESTFORM",
                        "object ScreenTestForm: TScreenTestForm\n  Left = 0\n  Top = 0\n  ClientWidth = 300\n"
                        "  ClientHeight = 200\n  Font.Height = -11\n  PixelsPerInch = 96\n"
                        "  object Bottom: TStatusBar\n    Left = 0\n    Top = 181\n    Width = 300\n    Height = 19\n"
                        "    Align = alBottom\n  end\n"
                        "  object Side: TMemo\n    Left = 255\n    Top = 0\n    Width = 45\n    Height = 181\n"
                        "    Align = alRight\n  end\nend\n");
  ASSERT_EQ(form.ControlCount(), 2);
  Vcl::TControl* bottom = form.Controls(0);
  auto* side = dynamic_cast<Vcl::TWinControl*>(form.Controls(1));
  ASSERT_NE(side, nullptr);
  form.Show();
  QWidget* window = Native::WidgetOf(form.Handle());
  ASSERT_NE(window, nullptr);

  const struct {
    const char* screen;
    int x;  // the window's logical x on the desktop
    int ppi, clientWidth, clientHeight, bottomHeight, sideWidth, fontHeight;
  } moves[] = {{"Right", 1200, 192, 600, 400, 38, 90, -22},
               {"Left", 100, 96, 300, 200, 19, 45, -11},
               {"Right", 1100, 192, 600, 400, 38, 90, -22},
               {"Right", 1300, 192, 600, 400, 38, 90, -22},
               {"Left", 50, 96, 300, 200, 19, 45, -11}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.screen);
    window->move(m.x, 0);
    for (int i = 0; i < 20 && window->screen()->name().toStdString() != m.screen; ++i)
      QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->screen()->name().toStdString(), m.screen);
    EXPECT_EQ(form.CurrentPPI(), m.ppi);
    EXPECT_EQ(form.ClientWidth(), m.clientWidth);
    EXPECT_EQ(form.ClientHeight(), m.clientHeight);
    EXPECT_EQ(bottom->Height(), m.bottomHeight);
    EXPECT_EQ(bottom->Top(), m.clientHeight - m.bottomHeight);
    EXPECT_EQ(side->Width(), m.sideWidth);
    EXPECT_EQ(side->Height(), m.clientHeight - m.bottomHeight);
    EXPECT_EQ(form.Font().Height, m.fontHeight);
    EXPECT_EQ(side->Font().Height, m.fontHeight) << "a child of ParentFont takes the form's font";
    // The side memo's window, in device pixels, is the control's size.
    int width = 0, height = 0;
    Native::GetClientSize(side->Handle(), &width, &height);
    EXPECT_EQ(width, m.sideWidth);
    EXPECT_EQ(height, m.clientHeight - m.bottomHeight);
  }
}

}  // namespace
