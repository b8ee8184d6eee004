// Native windows on Qt widgets: making, placing and destroying them, and dispatching
// messages to their procedures.
#include "QtWindows.h"

#include <langinfo.h>
#include <strings.h>
#include <QApplication>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "DisplayConnection.h"
#include "WindowTable.h"
#include "WorkArea.h"

namespace {

std::unordered_set<HWND> g_windows;
std::function<void(std::exception_ptr)> g_exceptionHandler;
HWND g_dispatching = nullptr;  // the window whose procedure has the message in dispatch

// Which of a window's Qt widgets (its member of TNativeWindow).
using WidgetSlot = QWidget* TNativeWindow::*;

// Tracks a window's Qt widget, which Qt may destroy with its parent.
void Track(HWND w, QWidget* widget, WidgetSlot slot) {
  w->*slot = widget;
  QObject::connect(widget, &QObject::destroyed, [w, slot] {
    if (WindowTable::Alive(w)) w->*slot = nullptr;
  });
}

HWND Register(Native::TWindowProc proc) {
  auto* w = new TNativeWindow;
  w->proc = std::move(proc);
  g_windows.insert(w);
  return w;
}

}  // namespace

namespace WindowTable {

bool Alive(HWND w) { return g_windows.count(w) != 0; }

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> tops;
  for (HWND w : g_windows)
    if (w->widget && w->widget->isWindow()) tops.push_back(w);
  return tops;
}

std::vector<HWND> WindowsInside(const QWidget* top) {
  std::vector<HWND> inside;
  for (HWND w : g_windows)
    if (w->widget && w->widget != top && w->widget->window() == top) inside.push_back(w);
  return inside;
}

bool Dispatch(HWND w, TMessage& message) {
  const bool outer = w->defaultReached;
  w->defaultReached = false;
  const HWND outerWindow = std::exchange(g_dispatching, w);
  try {
    w->proc(message);
  } catch (...) {
    if (g_exceptionHandler) {
      g_exceptionHandler(std::current_exception());
    } else {
      std::fprintf(stderr, "Unhandled exception in a window procedure\n");
    }
  }
  g_dispatching = outerWindow;
  if (!Alive(w)) return false;
  const bool reached = w->defaultReached;
  w->defaultReached = outer;
  return reached;
}

double RatioOf(const QWidget* widget) { return widget ? widget->devicePixelRatioF() : Native::ScreenPixelRatio(); }

int ToDevice(double logical, double ratio) { return static_cast<int>(std::lround(logical * ratio)); }

double FractionalScale(HWND w) { return Alive(w) && w->fractional ? w->fractional->Scale() : 0; }

void ClientSize(HWND w, int* width, int* height) {
  const QWidget* widget = Alive(w) ? w->widget : nullptr;
  if (widget && FractionalScale(w) > 0) {
    // As large as the fractional surface's buffer.
    *width = w->fractional->ToDevice(widget->width());
    *height = w->fractional->ToDevice(widget->height());
    return;
  }
  const double r = RatioOf(widget);
  *width = widget ? ToDevice(widget->width(), r) : 0;
  *height = widget ? ToDevice(widget->height(), r) : 0;
}

}  // namespace WindowTable

namespace {

// The command line for the application object; Qt keeps references to both.
char g_programName[] = "pryn";
char* g_defaultArgv[] = {g_programName, nullptr};
int g_argc = 1;
char** g_argv = g_defaultArgv;

// What Qt says while it starts: kept until it is known whether it starts at all.
std::vector<std::pair<QtMsgType, QString>> g_startMessages;

// Qt's own messages while the application object is made. A platform plugin that
// cannot start (no display) is a fatal error, which Qt would follow with an abort
// and a core dump, after several lines about plugins. The user gets one line instead.
void StartMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Qt says this when the connection it is setting up breaks, and then ends the process
  // (on X11 from Xlib's I/O error handler, after which Xlib would add two lines of its
  // own). The user gets Qt's line, and the exit code Qt uses for a broken connection.
  if (Native::SaysConnectionLost(text)) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (type != QtFatalMsg) {
    g_startMessages.emplace_back(type, text);
    return;
  }
  // The first warning names the cause (e.g. "could not connect to display :5").
  QString cause;
  for (const auto& [kind, message] : g_startMessages)
    if (kind == QtWarningMsg || kind == QtCriticalMsg) {
      cause = message;
      break;
    }
  std::string line = "Could not open a display";
  line += cause.isEmpty() ? std::string(": no window system could be reached") : ": " + cause.trimmed().toStdString();
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::_Exit(0);
}

// The screen that holds the device position (left, top) of the desktop: Qt keeps each
// screen's top-left at its device position and scales the rest by the screen's ratio.
QScreen* ScreenAtDevicePosition(int left, int top) {
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    const double r = screen->devicePixelRatio();
    const QPoint logical(area.x() + static_cast<int>(std::floor((left - area.x()) / r)),
                         area.y() + static_cast<int>(std::floor((top - area.y()) / r)));
    if (area.contains(logical)) return screen;
  }
  return nullptr;
}

// Puts a top-level window not shown yet on the screen at its device position, so that
// it opens there and its sizes convert at that screen's ratio, not at the largest of
// all screens' (which is what Qt gives a window it has not made yet).
void PlaceOnScreen(QWidget* widget, int left, int top) {
  if (QGuiApplication::screens().size() < 2) return;  // it opens on the one screen there is
  QScreen* screen = ScreenAtDevicePosition(left, top);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  if (!widget->windowHandle()) widget->winId();  // makes the native window, hidden
  // Made where the widget is now; the window moves to the screen before it is placed.
  if (widget->windowHandle()->screen() != screen) widget->windowHandle()->setScreen(screen);
}

// The screen that holds the most of the rectangle `outer` (device pixels of the
// desktop, at ratio `r`), or the one nearest to it when it lies on none.
const QScreen* ScreenOfDeviceRect(const RECT& outer, double r) {
  const QRect logical(
      QPoint(static_cast<int>(std::lround(outer.left / r)), static_cast<int>(std::lround(outer.top / r))),
      QPoint(static_cast<int>(std::lround(outer.right / r)) - 1, static_cast<int>(std::lround(outer.bottom / r)) - 1));
  const QPoint centre = logical.center();
  const QScreen* best = nullptr;
  long long bestArea = -1;
  long long bestDistance = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    const QRect common = area.intersected(logical);
    const long long shared = common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
    const QPoint nearest(std::clamp(centre.x(), area.left(), area.right()),
                         std::clamp(centre.y(), area.top(), area.bottom()));
    const long long distance = (nearest - centre).manhattanLength();
    if (shared > bestArea || (shared == 0 && bestArea == 0 && distance < bestDistance)) {
      best = screen;
      bestArea = shared;
      bestDistance = distance;
    }
  }
  return best;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
// Qt after 6.4 (6.8 on Debian 13) switches the C library's character type to UTF-8
// itself where the environment's locale is not UTF-8 (none set, a service, a container)
// and says so in four lines on standard error. The program makes that same switch
// before Qt starts, in the environment Qt reads the locale from, and so says nothing;
// where no UTF-8 locale can be had at all, Qt's own warning about that stays.
void ChooseUtf8Locale() {
  const bool known = std::setlocale(LC_ALL, "") != nullptr;  // the environment's, as Qt takes it
  const char* codeset = nl_langinfo(CODESET);
  if (known && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0)) {
    std::setlocale(LC_ALL, "C");
    return;
  }
  // The environment's language with UTF-8 (de_DE.ISO-8859-1 -> de_DE.UTF-8), else C.UTF-8;
  // a locale the C library does not have (known false) makes every category C.UTF-8.
  std::string name = known ? std::setlocale(LC_CTYPE, nullptr) : "C";
  name = name.substr(0, name.find_first_of(".@")) + ".UTF-8";
  if (!std::setlocale(LC_CTYPE, name.c_str())) name = std::setlocale(LC_CTYPE, "C.UTF-8") ? "C.UTF-8" : "";
  std::setlocale(LC_ALL, "C");
  if (name.empty()) return;
  const char* all = std::getenv("LC_ALL");
  setenv(!known || (all && *all) ? "LC_ALL" : "LC_CTYPE", name.c_str(), 1);
}
#endif

}  // namespace

namespace Native {

using namespace WindowTable;

void SetCommandLine(int argc, char** argv) {
  if (argc < 1 || !argv || !argv[0]) return;
  g_argc = argc;
  g_argv = argv;
}

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  const QtMessageHandler previous = qInstallMessageHandler(StartMessage);
  WatchQtStart();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  ChooseUtf8Locale();  // Qt 6.8 warns in four lines where the locale is not UTF-8
#endif
  new QApplication(g_argc, g_argv);
  qInstallMessageHandler(previous);
  WatchDisplayConnection();
  // It started: what Qt said on the way is said as usual.
  for (const auto& [type, message] : std::exchange(g_startMessages, {}))
    qt_message_output(type, QMessageLogContext(), message);
  // Names the installed menu entry, pryn.desktop. On Wayland this becomes the windows'
  // application id, by which the desktop finds the entry and its icon for the task bar
  // (a Wayland window carries no icon of its own); without it the id would be the
  // executable's file name, which a renamed copy or a test build does not share.
  QGuiApplication::setDesktopFileName(QStringLiteral("pryn"));
}

HWND CreatePlainWindow(HWND parent, TWindowProc proc) {
  EnsureApplication();
  HWND w = Register(std::move(proc));
  Track(w, NewPlainWidget(w, parent ? parent->widget : nullptr), &TNativeWindow::widget);
  return w;
}

HWND AdoptWidget(QWidget* widget, HWND parent, TWindowProc proc) {
  EnsureApplication();
  HWND w = Register(std::move(proc));
  w->adopted = true;
  Track(w, widget, &TNativeWindow::widget);
  if (parent) widget->setParent(parent->widget);
  QObject* bridge = NewWidgetBridge(w);
  bridge->setParent(widget);
  widget->installEventFilter(bridge);
  widget->setMouseTracking(true);
  return w;
}

void DestroyWindow(HWND w) {
  if (!Alive(w)) return;
  // Qt deletes the child widgets with this one; their windows go too, innermost first.
  std::vector<HWND> inside;
  for (HWND other : g_windows)
    if (other != w && other->widget && w->widget && w->widget->isAncestorOf(other->widget)) inside.push_back(other);
  const auto depth = [](const QWidget* widget) {
    int d = 0;
    for (; widget; widget = widget->parentWidget()) ++d;
    return d;
  };
  std::stable_sort(inside.begin(), inside.end(), [&](HWND a, HWND b) { return depth(a->widget) > depth(b->widget); });
  for (HWND child : inside) DestroyWindow(child);
  g_windows.erase(w);
  ForgetInput(w);
  w->fractional.reset();  // before Qt's surfaces
  delete w->container;    // takes the surface with it
  delete w->widget;
  delete w;
}

QWidget* WidgetOf(HWND w) { return Alive(w) ? w->widget : nullptr; }

QWindow* GpuSurfaceOf(HWND w) {
  if (!Alive(w) || !w->widget) return nullptr;
  if (!w->surface) {
    w->surface = NewGpuSurface(w);
    QObject::connect(w->surface, &QObject::destroyed, [w] {
      if (Alive(w)) w->surface = nullptr;
    });
    Track(w, QWidget::createWindowContainer(w->surface, w->widget), &TNativeWindow::container);
    w->container->setGeometry(w->widget->rect());
    w->container->setMouseTracking(true);
    // The surface never takes the keyboard (WindowEvents.cpp), and neither does its
    // container. A Wayland compositor may still hand the keyboard focus to the surface
    // on a click; the container would then take the focus from whichever widget had
    // it, so it is not told. The surface hands keys on to its top-level window.
    w->container->setFocusPolicy(Qt::NoFocus);
    QObject::disconnect(qApp, &QGuiApplication::focusWindowChanged, w->container, nullptr);
    w->container->show();
    w->fractional = TFractionalSurface::Create(w->surface, [w] {
      if (Alive(w)) SurfaceScaleChanged(w);
    });
  }
  return w->surface;
}

TFractionalSurface* FractionalSurfaceOf(const QWindow* surface) {
  for (HWND w : g_windows)
    if (w->surface == surface && surface)
      return w->fractional && w->fractional->Scale() > 0 ? w->fractional.get() : nullptr;
  return nullptr;
}

QSurfaceFormat GpuSurfaceFormat() {
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  // A pan frame is presented at once, not at the display's next refresh.
  format.setSwapInterval(0);
  return format;
}

bool ShowsFrames(const QWindow* surface) {
  if (surface->isExposed()) return true;
  if (!surface->isVisible() || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
  const QWindow* top = surface;
  while (top->parent()) top = top->parent();
  return top != surface && top->isExposed();
}

void SetBounds(HWND w, int left, int top, int width, int height) {
  if (!Alive(w) || !w->widget) return;
  if (w->widget->isWindow() && !w->widget->isVisible()) PlaceOnScreen(w->widget, left, top);
  const double r = RatioOf(w->widget);
  w->widget->setGeometry(static_cast<int>(std::lround(left / r)), static_cast<int>(std::lround(top / r)),
                         static_cast<int>(std::lround(width / r)), static_cast<int>(std::lround(height / r)));
}

void GetClientSize(HWND w, int* width, int* height) { ClientSize(w, width, height); }

void PlaceWindow(HWND w, const RECT& outer) {
  if (!Alive(w) || !w->widget || !w->widget->isWindow()) return;
  QWidget* widget = w->widget;
  const double r = RatioOf(widget);
  // The screen's available geometry is its work area: the screen less its panels.
  RECT placed = outer;
  if (const QScreen* screen = ScreenOfDeviceRect(outer, r)) {
    const QRect work = screen->availableGeometry();
    placed = KeptOnWorkArea(outer, RECT{ToDevice(work.x(), r), ToDevice(work.y(), r),
                                        ToDevice(work.x() + work.width(), r), ToDevice(work.y() + work.height(), r)});
  }
  // Qt places a top-level window by its frame and sizes it by its client area.
  const QSize frame = widget->frameGeometry().size() - widget->geometry().size();
  widget->move(static_cast<int>(std::lround(placed.left / r)), static_cast<int>(std::lround(placed.top / r)));
  widget->resize(static_cast<int>(std::lround((placed.right - placed.left) / r)) - frame.width(),
                 static_cast<int>(std::lround((placed.bottom - placed.top) / r)) - frame.height());
}

bool GetSurfaceClientSize(HWND w, int* width, int* height) {
  // The surface covers the window's widget exactly, in logical pixels (GpuSurfaceOf).
  if (!Alive(w) || !w->surface || !w->widget) return false;
  ClientSize(w, width, height);
  return true;
}

void SetVisible(HWND w, bool visible) {
  if (Alive(w) && w->widget) w->widget->setVisible(visible);
}

void SetText(HWND w, const std::string& text) {
  if (Alive(w) && w->widget) w->widget->setWindowTitle(QString::fromStdString(text));
}

void SetAccessibleName(HWND w, const std::string& name) {
  if (Alive(w) && w->widget) w->widget->setAccessibleName(QString::fromStdString(name));
}

double PixelRatio(HWND w) {
  const double fractional = FractionalScale(w);
  return fractional > 0 ? fractional : RatioOf(Alive(w) ? w->widget : nullptr);
}

double ScreenPixelRatio() {
  EnsureApplication();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

double ScreenPixelRatioAt(int x, int y) {
  EnsureApplication();
  const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  return screen ? screen->devicePixelRatio() : ScreenPixelRatio();
}

void DefaultProcessing(HWND w, TMessage&) {
  // No handle: the window being made, whose message is the one in dispatch.
  if (!w) w = g_dispatching;
  if (Alive(w)) w->defaultReached = true;
}

QPainter* PainterOf(HWND w) { return Alive(w) ? w->painter : nullptr; }

LRESULT SendMessage(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  SendMessageReachesDefault(w, message);
  return message.Result;
}

bool SendMessageReachesDefault(HWND w, TMessage& message) { return Alive(w) && Dispatch(w, message); }

void SetExceptionHandler(std::function<void(std::exception_ptr)> handler) { g_exceptionHandler = std::move(handler); }

}  // namespace Native
