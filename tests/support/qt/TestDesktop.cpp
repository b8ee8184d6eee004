// The test desktop on Linux: the test's own Xvfb, the Qt application object, XTest
// input and Qt's message box.
#include "TestDesktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>

#include "QtWindows.h"
#include "Screen.h"
#include "TestApplication.h"
#include "XInput.h"

const bool kPlainWindowsPaintInDefault = true;

void EnsureTestDesktop() { TestApplication(); }

bool PumpUntil(const std::function<bool()>& done) { return ProcessEventsUntil(done); }

void PumpFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (timer.elapsed() < ms);
}

bool ShowAndWaitOnScreen(HWND window) {
  Native::SetVisible(window, true);
  QWidget* top = Native::WidgetOf(window);
  return PumpUntil([&] { return top->windowHandle() && top->windowHandle()->isExposed(); });
}

bool IsOnScreen(HWND window) { return Native::WidgetOf(window)->isVisible(); }

LRESULT SendToWindow(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Native::SendMessage(window, msg, wParam, lParam);
}

std::vector<std::uint32_t> GrabClientArea(HWND window, int w, int h) {
  QWidget* widget = Native::WidgetOf(window);
  const double ratio = Native::PixelRatio(window);
  const QPoint inTop = widget->mapTo(widget->window(), QPoint(0, 0));
  XScreen screen;
  const RootPoint origin = screen.ClientOrigin(widget->window()->winId());
  return screen.GrabRoot(origin.x + static_cast<int>(std::lround(inTop.x() * ratio)),
                         origin.y + static_cast<int>(std::lround(inTop.y() * ratio)), w, h);
}

struct TestPointer::Device {
  XInput input;
};

TestPointer::TestPointer() : device_(std::make_unique<Device>()) {}
TestPointer::~TestPointer() = default;

void TestPointer::MoveTo(HWND window, int x, int y) {
  // Client pixels are device pixels; Qt maps logical ones.
  const double ratio = Native::PixelRatio(window);
  const QPoint origin = Native::WidgetOf(window)->mapToGlobal(QPoint(0, 0));
  device_->input.MoveTo(static_cast<int>(std::lround(origin.x() * ratio)) + x,
                        static_cast<int>(std::lround(origin.y() * ratio)) + y);
}

void TestPointer::Press(unsigned int button) { device_->input.Press(button); }
void TestPointer::Release(unsigned int button) { device_->input.Release(button); }

struct ErrorBoxWatcher::Timer {
  QTimer timer;
};

ErrorBoxWatcher::ErrorBoxWatcher() : timer_(std::make_unique<Timer>()) {
  timer_->timer.setInterval(10);
  QObject::connect(&timer_->timer, &QTimer::timeout, [this] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      texts.push_back(box->text().toStdString());
      titles.push_back(box->windowTitle().toStdString());
      box->accept();
    }
  });
  timer_->timer.start();
}

ErrorBoxWatcher::~ErrorBoxWatcher() = default;
