// A form on a desktop of two screens of different scale: the form's first layout is at
// the scale of the screen its window opens on, the one at its position, whichever is
// the primary screen, and the window opens there.
//
// Qt's offscreen platform makes the two screens (it reads them from a file), so no
// display is needed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "NativeWindow.h"
#include "StandardControls.h"
#include "TForm.h"
#include "TReader.h"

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
    const std::string config = ::testing::TempDir() + "pryn-screens.json";
    std::FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(R"({"screens": [
      {"name": "Left", "x": 0, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
      {"name": "Right", "x": 1000, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}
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

}  // namespace
