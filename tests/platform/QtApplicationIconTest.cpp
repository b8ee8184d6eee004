// The application object on Qt puts the program's icon on its windows once the first
// frame is up, or a moment later when no frame comes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>

#include "TApplication.h"
#include "TestApplication.h"

namespace {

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

}  // namespace
