/*
 * Creates the one QApplication on first use and runs its event loop in short slices until a
 * condition holds or five seconds pass.
 */
#include "TestApplication.h"

#include <QApplication>
#include <QWindow>

#include <chrono>

#include "Xvfb.h"

QApplication& TestApplication() {
  EnsureXvfb();
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "pryn-test";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return application;
}

bool ProcessEventsUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

bool ShowAndWaitExposed(QWindow& window) {
  window.show();
  return ProcessEventsUntil([&] { return window.isExposed(); });
}
