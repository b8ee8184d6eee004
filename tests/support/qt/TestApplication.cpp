#include "TestApplication.h"

#include <QApplication>
#include <QWindow>

#include <chrono>

#include "QtWindows.h"
#include "Xvfb.h"

QApplication& TestApplication() {
  EnsureXvfb();
  // The stand-in's own application object, which lives until the process ends: tearing
  // Qt down during exit, after the GPU surfaces and the X server, can crash.
  Native::EnsureApplication();
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

bool ProcessEventsUntil(const std::function<bool()>& done) {
  // Long enough for a machine of two busy cores: only a failing wait waits it out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

bool ShowAndWaitExposed(QWindow& window) {
  window.show();
  return ProcessEventsUntil([&] { return window.isExposed(); });
}
