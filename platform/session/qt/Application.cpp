// The process's Qt application object: its command line, and what Qt says while it starts.
#include "Application.h"

#include <langinfo.h>
#include <strings.h>
#include <QApplication>
#include <QString>
#include <QtGlobal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DisplayConnection.h"
#include "ProcessThreads.h"

namespace {

// What the application object's start keeps: the command line, which Qt keeps
// references to, and what Qt says until it is known whether it starts at all.
struct TApplicationStart {
  char programName[5] = {'p', 'r', 'y', 'n', '\0'};
  char* defaultArgv[2] = {programName, nullptr};
  int argc = 1;
  char** argv = defaultArgv;
  std::vector<std::pair<QtMsgType, QString>> messages;
};

TApplicationStart& ApplicationStart() {
  static TApplicationStart start;
  return start;
}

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
    ApplicationStart().messages.emplace_back(type, text);
    return;
  }
  // The first warning names the cause (e.g. "could not connect to display :5").
  QString cause;
  for (const auto& [kind, message] : ApplicationStart().messages)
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

// Whether the application object will take Qt's X11 platform plugin: asked for by name,
// or nothing asked for and no Wayland session (Qt's first choice, Wayland, then finds no
// compositor). A -platform option or another platform leaves the choice to Qt alone.
bool TakesX11(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return false;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return std::strcmp(platform, "xcb") == 0;
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* display = std::getenv("DISPLAY");
  const bool waylandSession = (session && std::strcmp(session, "wayland") == 0) || (wayland && *wayland);
  return !waylandSession && display && *display;
}

}  // namespace

namespace Native {

void SetCommandLine(int argc, char** argv) {
  if (argc < 1 || !argv || !argv[0]) return;
  ApplicationStart().argc = argc;
  ApplicationStart().argv = argv;
}

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  TApplicationStart& start = ApplicationStart();
  const QtMessageHandler previous = qInstallMessageHandler(StartMessage);
  WatchQtStart();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  ChooseUtf8Locale();  // Qt 6.8 warns in four lines where the locale is not UTF-8
#endif
  // The locale the application object sets first thing, set before the font set-up
  // thread starts reading the font configuration (whose numbers are read in it).
  std::setlocale(LC_ALL, "");
  StartFontSetUp(TakesX11(start.argc, start.argv));
  new QApplication(start.argc, start.argv);
  qInstallMessageHandler(previous);
  WatchDisplayConnection();
  // It started: what Qt said on the way is said as usual.
  for (const auto& [type, message] : std::exchange(start.messages, {}))
    qt_message_output(type, QMessageLogContext(), message);
  // Names the installed menu entry, pryn.desktop. On Wayland this becomes the windows'
  // application id, by which the desktop finds the entry and its icon for the task bar
  // (a Wayland window carries no icon of its own); without it the id would be the
  // executable's file name, which a renamed copy or a test build does not share.
  QGuiApplication::setDesktopFileName(QStringLiteral("pryn"));
}

}  // namespace Native
