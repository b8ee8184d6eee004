// The test desktop on Linux: the test's own Xvfb, the Qt application object, XTest
// input and Qt's message box.
#include "TestDesktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>

#include "NativeWindow.h"
#include "QtWindows.h"
#include "Screen.h"
#include "TestApplication.h"
#include "WindowTable.h"
#include "XInput.h"

const bool kPlainWindowsPaintInDefault = true;

void EnsureTestDesktop() { TestApplication(); }

bool PumpUntil(const std::function<bool()>& done) { return ProcessEventsUntil(done); }

// The time is checked after each pass, so events are handled at least once even for 0 ms, and a
// slow handler can overrun `ms`.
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
  // windowHandle() is null until Qt has made the native window, so it is tested before the
  // exposure.
  return PumpUntil([&] { return top->windowHandle() && top->windowHandle()->isExposed(); });
}

bool IsOnScreen(HWND window) { return Native::WidgetOf(window)->isVisible(); }

RECT DesktopRectOf(HWND window) {
  // What the X server has, not what Qt last asked for.
  static const XScreen screen;
  // A child control is measured by its top-level window, so the result is that window's rectangle,
  // not the control's.
  const unsigned long id = Native::WidgetOf(window)->window()->winId();
  const RootPoint origin = screen.ClientOrigin(id);
  const RootSize size = screen.ClientSize(id);
  return RECT{origin.x, origin.y, origin.x + size.width, origin.y + size.height};
}

RECT WorkAreaOf(HWND window) {
  const QWidget* top = Native::WidgetOf(window)->window();
  const QScreen* screen = top->screen();
  const QRect work = screen->availableGeometry();
  const double ratio = Native::PixelRatio(window);
  // Each edge is rounded once from its logical position. With x 1, width 101 and ratio 1.5 the
  // right edge is 153; adding a rounded width to a rounded x would give 154.
  return RECT{static_cast<LONG>(std::lround(work.x() * ratio)), static_cast<LONG>(std::lround(work.y() * ratio)),
              static_cast<LONG>(std::lround((work.x() + work.width()) * ratio)),
              static_cast<LONG>(std::lround((work.y() + work.height()) * ratio))};
}

LRESULT SendToWindow(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Native::SendMessage(window, msg, wParam, lParam);
}

std::vector<std::uint32_t> GrabClientArea(HWND window, int w, int h) {
  QWidget* widget = Native::WidgetOf(window);
  const double ratio = Native::PixelRatio(window);
  // The offset within the top-level window is logical and is scaled before being added to the
  // window's root origin: origin 100, offset 10 and ratio 2 start the grab at 120. `w` and `h` are
  // passed on unscaled.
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
// Defaulted here, where Device is complete, because unique_ptr needs the full type to delete it.
TestPointer::~TestPointer() = default;

void TestPointer::MoveTo(HWND window, int x, int y) {
  // Client pixels are device pixels; Qt maps logical ones.
  const double ratio = Native::PixelRatio(window);
  const QPoint origin = Native::WidgetOf(window)->mapToGlobal(QPoint(0, 0));
  // Only the origin is scaled, since x and y are device pixels already: logical origin 50 at ratio
  // 2 with x 7 gives root x 107.
  device_->input.MoveTo(static_cast<int>(std::lround(origin.x() * ratio)) + x,
                        static_cast<int>(std::lround(origin.y() * ratio)) + y);
}

void TestPointer::Press(unsigned int button) { device_->input.Press(button); }
void TestPointer::Release(unsigned int button) { device_->input.Release(button); }

struct TestKeyboard::Device {
  XInput input;
};

TestKeyboard::TestKeyboard() : device_(std::make_unique<Device>()) {}
TestKeyboard::~TestKeyboard() = default;

void TestKeyboard::Tab(bool shift) { device_->input.Key("Tab", shift); }

bool ActivateAndWait(HWND window) {
  QWidget* top = Native::WidgetOf(window)->window();
  top->activateWindow();
  // activateWindow only asks for activation, so events are pumped until Qt reports it or the wait
  // times out.
  return PumpUntil([&] { return top->isActiveWindow(); });
}

bool HasKeyboardFocus(HWND window) {
  const QWidget* focused = QApplication::focusWidget();
  const QWidget* widget = Native::WidgetOf(window);
  // A notebook's focus may sit on its child tab bar, which counts as the notebook having it.
  return focused && (focused == widget || (focused->parentWidget() == widget && focused->inherits("QTabBar")));
}

bool TakesInput(HWND window) {
  const QWidget* top = Native::WidgetOf(window)->window();
  if (!top->isEnabled()) return false;
  // Qt keeps input from every other window while an application-modal window is open,
  // and from a window-modal one's transient parents.
  const QWindow* modal = QGuiApplication::modalWindow();
  // With no modal window nothing is blocked, and the modal window itself keeps its input.
  if (!modal || modal == top->windowHandle()) return true;
  if (modal->modality() == Qt::ApplicationModal) return false;
  // The whole chain counts: if the modal window belongs to B and B to A, both are blocked, while
  // an unrelated window still takes input.
  for (const QWindow* parent = modal->transientParent(); parent; parent = parent->transientParent())
    if (parent == top->windowHandle()) return false;
  return true;
}

namespace {

// The library's top-level window whose widget is the box's parent, null when the box
// has none. The box stays in front of its parent only as its transient parent.
HWND OwnerOf(const QMessageBox* box) {
  const QWidget* parent = box->parentWidget();
  if (!parent) return nullptr;
  // The box must already have a native window here, which the watcher checks before calling. A
  // mismatch is recorded as a test failure, but the lookup goes on.
  EXPECT_EQ(box->windowHandle()->transientParent(), parent->windowHandle())
      << "the box's parent is not the window it stays in front of";
  for (HWND top : WindowTable::TopLevelWindows())
    if (Native::WidgetOf(top) == parent) return top;
  ADD_FAILURE() << "the box's parent is no window of the forms library";
  return nullptr;
}

}  // namespace

struct ErrorBoxWatcher::Timer {
  QTimer timer;
};

ErrorBoxWatcher::ErrorBoxWatcher() : timer_(std::make_unique<Timer>()) {
  timer_->timer.setInterval(10);
  // Timeouts come from the Qt event loop, including a nested one run by a modal box, so a box can
  // be answered while the code that opened it is still waiting.
  QObject::connect(&timer_->timer, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box without a native window yet is left for a later tick, because OwnerOf needs its
    // handle.
    if (!box || !box->windowHandle()) return;
    texts.push_back(box->text().toStdString());
    titles.push_back(box->windowTitle().toStdString());
    owners.push_back(OwnerOf(box));
    // This must be sampled before accept(), while the box still blocks its owner. Without an owner
    // it records false, so the four lists stay in step: the same index describes the same box.
    ownersTookInput.push_back(owners.back() && TakesInput(owners.back()));
    box->accept();
  });
  timer_->timer.start();
}

// Destroying the timer also drops its connection, so the lambda cannot run with a dangling `this`.
ErrorBoxWatcher::~ErrorBoxWatcher() = default;
