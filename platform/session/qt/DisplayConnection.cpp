#include "DisplayConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <qpa/qplatformnativeinterface.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <wayland-client-core.h>
#include <xcb/xcb.h>

namespace {

// Qt's messages are held (see Hold below) as these.
struct THeldMessage {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};

// What the handlers below keep, in one object at file scope: the fault handler and
// Xlib's and Qt's handlers are plain functions that get no argument to reach it by,
// and it is constant-initialised, so that it is there before any thread or handler
// runs. Read by any thread and the fault handler, hence the atomics.
struct TConnectionWatch {
  std::atomic<int> displayUsers{0};  // threads other than the GUI thread using the display
  std::atomic<bool> told{false};     // a thread claimed the line about the loss
  std::atomic<bool> written{false};  // and wrote it
  // Qt's X11 connection once it is up.
  std::atomic<xcb_connection_t*> connection{nullptr};
  // Qt's Wayland connection once it is up.
  std::atomic<wl_display*> wayland{nullptr};
  struct sigaction previousFault = {};  // the SIGSEGV handler before ours
  bool faultHandlerInstalled = false;
  QtMessageHandler previousMessages = nullptr;  // the Qt message handler before ours
  // While Qt sets up its X11 connection (inside the application object's constructor):
  // then no open connection at all is a loss too (Xlib closes its socket when the
  // server goes away while the display is being opened, and Qt 6.4 goes on reading the
  // setup).
  bool qtStartingOnX11 = false;
  std::mutex heldLock;  // guards `held`
  std::vector<THeldMessage> held;
  // While the GL driver starts (THeldStandardError): the process's own standard error,
  // a copy of it, where the line about the loss goes; -1 when not held.
  std::atomic<int> standardError{-1};
};

constinit TConnectionWatch g_watch;

// Whether this thread is the one making Qt's application object (see qtStartingOnX11).
thread_local bool g_qtStartsOnThisThread = false;

// Whether Qt's X11 connection is broken. Safe in a signal handler.
bool XConnectionBroken() {
  xcb_connection_t* connection = g_watch.connection.load();
  return connection && xcb_connection_has_error(connection);
}

constexpr char kLostLine[] = "The X11 connection broke. Did the X11 server die?\n";

// Waits, a moment at most, until the thread that claimed the line has written it, so
// that no thread ends the process before the line is out.
void AwaitLine() {
  for (int i = 0; i < 200 && !g_watch.written.load(); ++i) {
    timespec millisecond{0, 1000000};
    nanosleep(&millisecond, nullptr);
  }
}

// Says once that the connection broke: the first thread here writes the line, the
// others wait for it. Only calls that are safe in a signal handler.
// Where the line about the loss goes: standard error, also while what else is written
// there is held. Safe in a signal handler.
int StandardError() {
  const int held = g_watch.standardError.load();
  return held >= 0 ? held : STDERR_FILENO;
}

void TellOnce() {
  if (g_watch.told.exchange(true)) return AwaitLine();
  (void)!write(StandardError(), kLostLine, sizeof kLostLine - 1);
  g_watch.written = true;
}

bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Whether a socket of this process connected to a local X server (its socket at
// /tmp/.X11-unix/X<n>, or the same name in Linux's abstract namespace) has been closed
// by the server, or, with `noneIsClosed`, none is open. Only calls that are safe in a
// signal handler.
bool XServerClosedOurSocket(bool noneIsClosed = false) {
  constexpr char kXSockets[] = "/tmp/.X11-unix/X";
  constexpr int kMostSockets = 8;
  pollfd sockets[kMostSockets];
  int count = 0;
  for (int fd = 0; fd < 1024 && count < kMostSockets; ++fd) {
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX) continue;
    const char* path = peer.sun_path[0] == '\0' ? peer.sun_path + 1 : peer.sun_path;
    if (std::strncmp(path, kXSockets, sizeof kXSockets - 1) != 0) continue;
    // The server's end closed: a hang-up, even with its last bytes still unread (a
    // peek would see those and take the socket for open).
    sockets[count++] = pollfd{fd, POLLRDHUP, 0};
  }
  if (count == 0) return noneIsClosed;
  if (poll(sockets, count, 0) <= 0) return false;
  for (int i = 0; i < count; ++i)
    if ((sockets[i].revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) return true;
  return false;
}

// SIGSEGV: a fault once the connection is broken (Mesa's GLX and Qt's X11 back end read
// replies that never came) ends the process as the loss does; any other goes to the
// previous handler, which the faulting instruction meets again.
void OnFault(int /*signal*/, siginfo_t* /*info*/, void* /*context*/) {
  const int saved = errno;
  const bool lost = XConnectionBroken() || XServerClosedOurSocket(g_qtStartsOnThisThread && g_watch.qtStartingOnX11);
  errno = saved;
  if (lost) {
    TellOnce();
    _exit(1);
  }
  sigaction(SIGSEGV, &g_watch.previousFault, nullptr);
}

void InstallFaultHandler() {
  if (std::exchange(g_watch.faultHandlerInstalled, true)) return;
  struct sigaction action = {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &g_watch.previousFault);
}

// Xlib's I/O error handler (process-wide): says so once, in the words of Qt's own
// message for a broken connection, and returns, so that Xlib calls the exit handler
// below. Xlib's default and Qt's handler both end the process themselves, on the
// calling thread.
int OnIOError(Display* /*display*/) {
  TellOnce();
  return 0;
}

// Warnings of Qt's X11 back end are held for a moment before they are said: a request
// that failed can be the first sign of a server that is ending (it answered with an
// error on its way out, or closed the socket before libxcb read from it), and then
// Qt's line about the loss says it all. Held, not waited for, so that the program
// never stalls on them; said at exit at the latest.
constexpr int kHoldMs = 2000;

bool FromQtX11(const QMessageLogContext& context) {
  constexpr char kCategory[] = "qt.qpa.xcb";
  return context.category && std::strncmp(context.category, kCategory, sizeof kCategory - 1) == 0;
}

// Says the held warnings, unless the connection is lost by now.
void SayHeld() {
  std::vector<THeldMessage> held;
  {
    const std::lock_guard<std::mutex> lock(g_watch.heldLock);
    held.swap(g_watch.held);
  }
  if (held.empty() || XConnectionBroken() || XServerClosedOurSocket()) return;
  for (const THeldMessage& m : held) {
    const QMessageLogContext context(m.file, m.line, m.function, m.category);
    if (g_watch.previousMessages) g_watch.previousMessages(m.type, context, m.text);
  }
}

// Says Qt's own line about the loss, on standard error itself while what else is
// written there is held.
void SayLostLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (g_watch.standardError.load() < 0) {
    if (g_watch.previousMessages) g_watch.previousMessages(type, context, message);
    return;
  }
  const QByteArray line = message.toLocal8Bit() + '\n';
  (void)!write(StandardError(), line.constData(), static_cast<std::size_t>(line.size()));
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  bool first = false;
  {
    const std::lock_guard<std::mutex> lock(g_watch.heldLock);
    first = g_watch.held.empty();
    g_watch.held.push_back(THeldMessage{type, context.file, context.line, context.function, context.category, message});
  }
  if (first && qApp) {
    const auto sayLater = [] { QTimer::singleShot(kHoldMs, qApp, SayHeld); };
    QMetaObject::invokeMethod(qApp, sayLater, Qt::QueuedConnection);
  }
}

// Qt's messages: once the connection is broken, only Qt's own line saying so is
// passed on (and only if nothing said it yet); what else fails for want of the
// connection follows from that one fault.
// Qt's own line comes from its event loop, which calls exit() right after it: while
// another thread uses the display, the process ends here instead, without the exit
// handlers.
void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!XConnectionBroken()) {
    if (FromQtX11(context)) {
      Hold(type, context, message);
    } else if (g_watch.previousMessages) {
      g_watch.previousMessages(type, context, message);
    }
    return;
  }
  if (!message.startsWith(QLatin1String("The X11 connection broke"))) return;
  if (g_watch.told.exchange(true)) {
    AwaitLine();
  } else {
    SayLostLine(type, context, message);
    g_watch.written = true;
  }
  if (g_watch.displayUsers.load() > 0) _exit(1);
}

// Xlib's exit handler for Qt's display: the connection is gone and cannot come back.
void OnConnectionLost(Display* /*display*/, void* /*data*/) {
  // Standard error is unbuffered, and nothing is written to standard output; _exit
  // leaves nothing unsaid.
  if (!OnGuiThread() || g_watch.displayUsers.load() > 0) _exit(1);
  std::exit(1);
}

// While another thread uses the display: libxcb (1.15) can leave the GUI thread
// spinning in a wait for a reply, holding the connection's lock, once the connection
// broke under two threads, and no handler above is ever reached. This watch ends the
// process then, as a loss found anywhere else does; it ends itself once no other
// thread uses the display.
void WatchWhileShared() {
  while (g_watch.displayUsers.load() > 0) {
    if (XConnectionBroken() || XServerClosedOurSocket()) {
      TellOnce();
      _exit(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Wayland: Qt's back end says that its connection broke (or "experienced a fatal
// error") and ends the process on the thread that found it (exit(1) in Qt 6.4). Two threads may find it at
// once, and exit() while another thread uses the display runs the exit handlers under
// it; and what else fails for want of the connection says lines of its own.

// Whether Qt's Wayland connection is broken, or the compositor has hung up on it
// (before libwayland noticed).
bool WaylandConnectionLost() {
  wl_display* display = g_watch.wayland.load();
  if (!display) return false;
  if (wl_display_get_error(display) != 0) return true;
  pollfd closed{wl_display_get_fd(display), POLLRDHUP, 0};
  return poll(&closed, 1, 0) > 0 && (closed.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

// Qt's messages on Wayland: its line about the loss is said once, and ends the
// process at once where exit() would not be safe; once the connection is lost,
// nothing else is said.
void OnWaylandMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (Native::SaysConnectionLost(message)) {
    if (g_watch.told.exchange(true)) {
      // Said already, by another thread or before an exit() that is under way.
      AwaitLine();
      _exit(1);
    }
    SayLostLine(type, context, message);
    g_watch.written = true;
    if (!OnGuiThread() || g_watch.displayUsers.load() > 0) _exit(1);
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    return;  // Qt 6.4's exit(1) follows
#else
    std::exit(1);  // Qt after 6.4 (6.8) ends with exit code 255 after its line; the program's is 1
#endif
  }
  if (WaylandConnectionLost()) return;
  if (g_watch.previousMessages) g_watch.previousMessages(type, context, message);
}

// Should the application object go, Qt's connection goes with it; the handlers above
// stay, and no longer look at it.
void ForgetConnection() {
  g_watch.wayland = nullptr;
  g_watch.connection = nullptr;
}

}  // namespace

namespace Native {

bool SaysConnectionLost(const QString& message) {
  return message.startsWith(QLatin1String("The X11 connection broke")) ||
         message.startsWith(QLatin1String("The Wayland connection"));
}

void WatchQtStart() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Qt's choice: the platform asked for, else Wayland in a Wayland session, else X11.
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const bool waylandSession = session && std::strcmp(session, "wayland") == 0;
  g_watch.qtStartingOnX11 =
      std::getenv("DISPLAY") && (platform ? std::strncmp(platform, "xcb", 3) == 0 : !waylandSession);
  g_qtStartsOnThisThread = true;
  // A write to a connection the server has closed fails (EPIPE, which libxcb takes as
  // the connection's loss) instead of ending the process with SIGPIPE, whichever
  // thread writes. The program writes to no pipe or socket of its own.
  signal(SIGPIPE, SIG_IGN);
  // Until Qt installs its own (right after it opened the display), Xlib's default would
  // say two lines of its own should the connection break while it is being opened.
  XSetIOErrorHandler(OnIOError);
  InstallFaultHandler();
}

void WatchDisplayConnection() {
  g_qtStartsOnThisThread = false;
  qAddPostRoutine(ForgetConnection);
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    g_watch.wayland = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (g_watch.wayland.load()) g_watch.previousMessages = qInstallMessageHandler(OnWaylandMessage);
    return;
  }
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return;
  XSetIOErrorHandler(OnIOError);
  XSetIOErrorExitHandler(display, OnConnectionLost, nullptr);
  g_watch.connection = x11->connection();
  g_watch.previousMessages = qInstallMessageHandler(OnMessage);
  std::atexit(SayHeld);
  InstallFaultHandler();
}

TDisplayUser::TDisplayUser() {
  if (g_watch.displayUsers++ > 0) return;
  try {
    std::thread(WatchWhileShared).detach();
  } catch (const std::system_error&) {
    // No watch: a lost connection is still found as above.
  }
}

TDisplayUser::~TDisplayUser() { --g_watch.displayUsers; }

THeldStandardError::THeldStandardError() {
  int ends[2];
  // Not blocking: should the driver say more than the pipe holds, the rest is lost, and
  // no thread ever waits on it.
  if (g_watch.standardError.load() >= 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  const int own = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (own < 0) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  std::fflush(stderr);
  g_watch.standardError = own;  // before the swap: the line about the loss never goes to the pipe
  dup2(ends[1], STDERR_FILENO);
  close(ends[1]);
  held_ = ends[0];
}

THeldStandardError::~THeldStandardError() {
  if (held_ < 0) return;
  const int own = g_watch.standardError.load();
  std::fflush(stderr);
  dup2(own, STDERR_FILENO);
  // The copy stays open: a thread that found the loss may be writing to it right now.
  g_watch.standardError = -1;
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = read(held_, buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
  close(held_);
  if (said.empty() || XConnectionBroken() || XServerClosedOurSocket() || WaylandConnectionLost()) return;
  (void)!write(STDERR_FILENO, said.data(), said.size());
}

}  // namespace Native
