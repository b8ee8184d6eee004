#include "GnomeShell.h"

#include <pwd.h>
#include <unistd.h>
#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ChildProcess.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kToolTimeout = std::chrono::seconds(20);

constexpr const char* kExtension = "pryn-tests@pryn.invalid";

// The test's extension: the shell's unsafe mode (its Eval and Screenshot interfaces
// for every client of its bus), no notification banners over the windows, and the
// desktop rather than the overview once the shell has started.
constexpr const char* kExtensionScript = R"(const Main = imports.ui.main;
function init() {
  return {
    enable() {
      global.context.unsafe_mode = true;
      Main.messageTray.bannerBlocked = true;
      if (Main.layoutManager._startingUp)
        Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
      else
        Main.overview.hide();
    },
    disable() {
      global.context.unsafe_mode = false;
      Main.messageTray.bannerBlocked = false;
    },
  };
}
)";

// The same as GNOME 45 and later load an extension: a module whose default export is
// its class (they load no other form).
constexpr const char* kExtensionModule = R"(import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
export default class PrynTests extends Extension {
  enable() {
    global.context.unsafe_mode = true;
    Main.messageTray.bannerBlocked = true;
    if (Main.layoutManager._startingUp)
      Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
    else
      Main.overview.hide();
  }
  disable() {
    global.context.unsafe_mode = false;
    Main.messageTray.bannerBlocked = false;
  }
}
)";

// The installed shell's major version ("GNOME Shell 48.4"), 43 where it cannot be told;
// the extension names it, as the shell loads none that does not.
int ShellMajorVersion() {
  int major = 0;
  if (FILE* version = popen("gnome-shell --version 2>/dev/null", "r")) {
    if (std::fscanf(version, "GNOME Shell %d", &major) != 1) major = 0;
    pclose(version);
  }
  return major > 0 ? major : 43;
}

// A bus that lets in every user of the machine (the shell's and the test's), with no
// services of its own to start.
std::string BusConfig(const std::string& socket) {
  return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" +
         socket + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

std::string MakePrivateFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("gnome-shell: cannot make a runtime folder");
  return pattern;
}

// The text of a GVariant double as gdbus writes it ("2.0").
std::string VariantDouble(double value) {
  std::ostringstream text;
  text.precision(6);
  text << std::fixed << value;
  return text.str();
}

}  // namespace

GnomeShellServer::GnomeShellServer(const Options& options) : layout_(options.layout) {
  runtimeDir_ = MakePrivateFolder("pryn-gnome-XXXXXX");
  clientDir_ = MakePrivateFolder("pryn-gnome-client-XXXXXX");
  const std::string home = runtimeDir_ + "/home";
  const std::string extensionDir = home + "/.local/share/gnome-shell/extensions/" + kExtension;
  const std::string settingsDir = home + "/.config/glib-2.0/settings";
  fs::create_directories(extensionDir);
  const int shellMajor = ShellMajorVersion();
  fs::create_directories(settingsDir);
  std::ofstream(extensionDir + "/metadata.json")
      << R"({"uuid": ")" << kExtension
      << R"(", "name": "Pryn tests", "description": "The shell's unsafe mode for a test session",)"
      << R"( "shell-version": [")" << shellMajor << R"("]})"
      << "\n";
  std::ofstream(extensionDir + "/extension.js") << (shellMajor >= 45 ? kExtensionModule : kExtensionScript);
  // GSettings' key-file back end: the session's settings in a file of its own, with no
  // settings service to start.
  {
    std::ofstream settings(settingsDir + "/keyfile");
    settings << "[org/gnome/shell]\n"
             << "enabled-extensions=['" << kExtension << "']\n"
             << "welcome-dialog-last-shown-version='999'\n";
    if (options.layout == Layout::kLogical)
      settings << "[org/gnome/mutter]\nexperimental-features=['scale-monitor-framebuffer']\n";
  }

  std::vector<std::string> argv = {
      "gnome-shell",       "--headless",
      "--virtual-monitor", std::to_string(options.width) + "x" + std::to_string(options.height),
      "--wayland",         "--no-x11",
      "--wayland-display", "wayland-pryn"};
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
      throw std::runtime_error("gnome-shell is run as an unprivileged user, and there is no user \"nobody\"");
    for (const auto& entry : fs::recursive_directory_iterator(runtimeDir_))
      if (chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        throw std::runtime_error("gnome-shell: chown failed");
    if (chown(runtimeDir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
      throw std::runtime_error("gnome-shell: chown failed");
    argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                               "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"});
  }
  const std::string sessionSocket = runtimeDir_ + "/session-bus";
  const std::string systemSocket = runtimeDir_ + "/system-bus";
  busAddress_ = "unix:path=" + sessionSocket;
  socket_ = runtimeDir_ + "/wayland-pryn";
  // The shell's environment is its own: nothing of the test's desktop reaches it.
  argv.insert(argv.begin(),
              {"env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + home, "XDG_RUNTIME_DIR=" + runtimeDir_,
               "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
               "DBUS_SESSION_BUS_ADDRESS=" + busAddress_, "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + systemSocket,
               "GSETTINGS_BACKEND=keyfile", "NO_AT_BRIDGE=1", "LANG=C.UTF-8"});
  const auto deadline = Clock::now() + kStartTimeout;
  try {
    std::ofstream(clientDir_ + "/session-bus.conf") << BusConfig(sessionSocket);
    std::ofstream(clientDir_ + "/system-bus.conf") << BusConfig(systemSocket);
    sessionBus_.Start({"dbus-daemon", "--config-file=" + clientDir_ + "/session-bus.conf", "--nofork", "--nopidfile"},
                      {}, clientDir_, clientDir_ + "/session-bus.log");
    systemBus_.Start({"dbus-daemon", "--config-file=" + clientDir_ + "/system-bus.conf", "--nofork", "--nopidfile"}, {},
                     clientDir_, clientDir_ + "/system-bus.log");
    sessionBus_.AwaitReady([&] { return AcceptsConnections(sessionSocket); }, deadline, "dbus-daemon did not start");
    systemBus_.AwaitReady([&] { return AcceptsConnections(systemSocket); }, deadline, "dbus-daemon did not start");
    shell_.Start(argv, {}, clientDir_, clientDir_ + "/gnome-shell.log");
    shell_.AwaitReady(
        [&] {
          if (!AcceptsConnections(socket_)) return false;
          // Its start-up over, the overview left, and the unsafe interfaces open.
          try {
            return Eval(
                       "!Main.layoutManager._startingUp && !Main.overview.visible && "
                       "!Main.overview.animationInProgress") == "true";
          } catch (const std::runtime_error&) {
            return false;
          }
        },
        deadline, "gnome-shell did not start (is the gnome-shell package installed?)");
    // The pointer device from the start: the seat has a pointer for the clients to use
    // only once there is one.
    Eval(
        "global.__prynPointer = imports.gi.Clutter.get_default_backend().get_default_seat()"
        ".create_virtual_device(imports.gi.Clutter.InputDeviceType.POINTER_DEVICE); true");
    scale_ = CurrentScale(nullptr, nullptr);
    if (options.scale != scale_) SetScale(options.scale);
  } catch (...) {
    Stop();
    throw;
  }
}

GnomeShellServer::~GnomeShellServer() { Stop(); }

void GnomeShellServer::Stop() {
  shell_.Stop();
  systemBus_.Stop();
  sessionBus_.Stop();
  std::error_code ignored;
  for (std::string* dir : {&runtimeDir_, &clientDir_})
    if (!dir->empty()) {
      fs::remove_all(*dir, ignored);
      dir->clear();
    }
}

std::vector<std::string> GnomeShellServer::ClientEnvironment() const {
  // A full path in WAYLAND_DISPLAY reaches the socket in the shell's runtime folder;
  // the client keeps a runtime folder of its own user's.
  return {"XDG_RUNTIME_DIR=" + clientDir_, "WAYLAND_DISPLAY=" + socket_, "QT_QPA_PLATFORM=wayland",
          "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
}

std::string GnomeShellServer::Log() const { return shell_.Log(); }

std::string GnomeShellServer::Call(const std::vector<std::string>& arguments) const {
  const std::string log = clientDir_ + "/gdbus.log";
  fs::remove(log);
  std::vector<std::string> argv = {"gdbus", "call", "--session", "--timeout", "20"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = Spawn(argv, {"DBUS_SESSION_BUS_ADDRESS=" + busAddress_}, clientDir_, log);
  const int status = WaitFor(pid, kToolTimeout);
  std::string output = ReadFile(log);
  if (status != 0) {
    const auto method = std::find(arguments.begin(), arguments.end(), "--method");
    throw std::runtime_error("gdbus call " + (method + 1 < arguments.end() ? *(method + 1) : std::string()) +
                             " failed (exit " + std::to_string(status) + "): " + output);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

std::string GnomeShellServer::Eval(const std::string& code) const {
  const std::string reply = Call(
      {"--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell", "--method", "org.gnome.Shell.Eval", code});
  // "(true, 'RESULT')": RESULT is JSON, quoted as a GVariant string.
  const std::string start = "(true, '";
  if (reply.rfind(start, 0) != 0 || reply.size() < start.size() + 2)
    throw std::runtime_error("the shell did not run the code: " + reply);
  return reply.substr(start.size(), reply.size() - start.size() - 2);
}

double GnomeShellServer::CurrentScale(std::string* serial, std::string* mode) const {
  const std::string state =
      Call({"--dest", "org.gnome.Mutter.DisplayConfig", "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method",
            "org.gnome.Mutter.DisplayConfig.GetCurrentState"});
  // (uint32 SERIAL, [((CONNECTOR, ...), [(MODE, ...)...], ...)], [(X, Y, SCALE, uint32 ...
  std::smatch found;
  if (!std::regex_search(state, found, std::regex(R"(^\(uint32 (\d+), \[\(\('([^']+)')")))
    throw std::runtime_error("mutter's state is not understood: " + state);
  if (serial) *serial = found[1];
  const std::string connector = found[2];
  std::smatch current;
  if (!std::regex_search(
          state, current,
          std::regex(R"(\('([^']+)', \d+, \d+, [\d.]+, [\d.]+, \[[^\]]*\], \{[^}]*'is-current': <true>)")))
    throw std::runtime_error("mutter's monitor has no current mode: " + state);
  if (mode) *mode = connector + "\n" + std::string(current[1]);
  std::smatch logical;
  if (!std::regex_search(state, logical, std::regex(R"(\[\(-?\d+, -?\d+, ([\d.]+), uint32 \d+, (true|false), \[)")))
    throw std::runtime_error("mutter's state has no logical monitor: " + state);
  return std::stod(logical[1]);
}

void GnomeShellServer::SetScale(double scale) {
  std::string serial, mode;
  CurrentScale(&serial, &mode);
  const std::string connector = mode.substr(0, mode.find('\n'));
  const std::string modeId = mode.substr(mode.find('\n') + 1);
  // Method 1: temporary, as GNOME Settings applies a change before the user keeps it.
  Call({"--dest", "org.gnome.Mutter.DisplayConfig", "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method",
        "org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig", serial, "1",
        "[(0, 0, " + VariantDouble(scale) + ", uint32 0, true, [('" + connector + "', '" + modeId + "', @a{sv} {})])]",
        "@a{sv} {}"});
  const double now = CurrentScale(nullptr, nullptr);
  if (std::abs(now - scale) > 1e-6)
    throw std::runtime_error("mutter did not set the scale to " + std::to_string(scale) + " (it is " +
                             std::to_string(now) + ")");
  scale_ = scale;
}

void GnomeShellServer::PointerMoveTo(double x, double y) {
  Eval("global.__prynPointer.notify_absolute_motion(0, " + std::to_string(x) + ", " + std::to_string(y) + "); true");
}

void GnomeShellServer::PointerButton(unsigned button, bool down) {
  // Clutter's button numbers are the test's; 0 is "now" for the event's time.
  Eval("global.__prynPointer.notify_button(0, " + std::to_string(button) + ", imports.gi.Clutter.ButtonState." +
       (down ? "PRESSED" : "RELEASED") + "); true");
}

OutputShot GnomeShellServer::Screenshot() const {
  // The shell writes the file as its own user, into its own folder.
  const std::string png = runtimeDir_ + "/shot.png";
  fs::remove(png);
  const std::string reply = Call({"--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell/Screenshot",
                                  "--method", "org.gnome.Shell.Screenshot.Screenshot", "false", "false", png});
  const QImage image = reply.rfind("(true,", 0) == 0
                           ? QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32)
                           : QImage();
  if (image.isNull()) throw std::runtime_error("the shell's screenshot failed: " + reply);
  return OutputShot::FromImage(image);
}
