#include "KWin.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "ChildProcess.h"

// The generated protocol headers, after the C++ headers: they are C.
#include <wayland-client.h>

#include "fake-input-client-protocol.h"
#include "kde-output-device-v2-client-protocol.h"
#include "kde-output-management-v2-client-protocol.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// One limit for the whole start, up to the first screenshot; kApplyTimeout applies to each output
// change separately.
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kApplyTimeout = std::chrono::seconds(20);

// The registry's globals the test client uses.
struct Globals {
  // A position in this list is the output number that Configure, SetScale and SetEnabled take.
  std::vector<kde_output_device_v2*> outputs;  // in the order KWin made them
  kde_output_management_v2* management = nullptr;
  org_kde_kwin_fake_input* input = nullptr;
};

// Runs inside the roundtrip in Client's constructor, once for each global KWin announces. The
// versions bound are fixed at 1, 1 and 3, so KWin must offer at least these: binding a higher
// version than announced is a protocol error.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, kde_output_device_v2_interface.name) == 0)
    globals->outputs.push_back(
        static_cast<kde_output_device_v2*>(wl_registry_bind(registry, name, &kde_output_device_v2_interface, 1)));
  else if (std::strcmp(interface, kde_output_management_v2_interface.name) == 0)
    globals->management = static_cast<kde_output_management_v2*>(
        wl_registry_bind(registry, name, &kde_output_management_v2_interface, 1));
  else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
    globals->input =
        static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
}

// Does nothing, but has to exist: libwayland aborts on an event whose handler is null. As
// `outputs` never shrinks, output numbers stay the same.
void OnGlobalRemoved(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

// How a configuration ended: 0 pending, 1 applied, -1 failed.
void OnApplied(void* data, kde_output_configuration_v2* /*configuration*/) { *static_cast<int*>(data) = 1; }
void OnFailed(void* data, kde_output_configuration_v2* /*configuration*/) { *static_cast<int*>(data) = -1; }
// Filled by name: newer protocol files add events (failure_reason), which KWin never
// sends to the version 1 bound here, so they stay null.
constexpr kde_output_configuration_v2_listener kConfigurationListener = [] {
  kde_output_configuration_v2_listener listener{};
  listener.applied = OnApplied;
  listener.failed = OnFailed;
  return listener;
}();

// Applies one change to output `output` through KWin's output management, and waits
// until KWin has applied it; false when it does not.
bool Configure(wl_display* display, const Globals& globals, int output,
               const std::function<void(kde_output_configuration_v2*, kde_output_device_v2*)>& change) {
  // An unknown output number fails here, before anything is sent to KWin.
  if (output < 0 || static_cast<std::size_t>(output) >= globals.outputs.size()) return false;
  kde_output_configuration_v2* configuration = kde_output_management_v2_create_configuration(globals.management);
  int result = 0;
  // The handlers write to the local `result`, so the configuration must be destroyed before this
  // function returns; after that no event can reach the variable.
  kde_output_configuration_v2_add_listener(configuration, &kConfigurationListener, &result);
  // `change` only records what is wanted; KWin acts on it at the apply request below.
  change(configuration, globals.outputs[static_cast<std::size_t>(output)]);
  kde_output_configuration_v2_apply(configuration);
  const auto deadline = Clock::now() + kApplyTimeout;
  // One roundtrip proves only that KWin has read the request; the applied or failed event may come
  // later, so it repeats. A negative return means the connection is broken. Running out of time
  // leaves `result` at 0, which counts as failure.
  while (result == 0 && Clock::now() < deadline)
    if (wl_display_roundtrip(display) < 0) break;
  kde_output_configuration_v2_destroy(configuration);
  return result == 1;
}

}  // namespace

// The test's own client of KWin: the output it configures and the fake input device.
struct KWinServer::Client {
  wl_display* display = nullptr;
  Globals globals;

  explicit Client(const std::string& socket) {
    // `socket` is a full path, which libwayland uses as it stands instead of looking in this
    // process's XDG_RUNTIME_DIR.
    display = wl_display_connect(socket.c_str());
    if (!display) throw std::runtime_error("cannot connect to KWin at " + socket);
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    // KWin announces its globals before it answers the roundtrip, so `globals` is filled when this
    // returns.
    wl_display_roundtrip(display);
    if (globals.outputs.empty() || !globals.management || !globals.input)
      throw std::runtime_error("KWin offers no output device, output management or fake input");
    // Has to precede the first pointer request; the roundtrip makes sure KWin has handled it
    // before the constructor ends.
    org_kde_kwin_fake_input_authenticate(globals.input, "Pryn tests", "end-to-end tests");
    wl_display_roundtrip(display);
  }
  ~Client() { wl_display_disconnect(display); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
};

KWinServer::KWinServer(const Options& options) {
  std::string pattern = (fs::temp_directory_path() / "pryn-kwin-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("kwin: cannot make a runtime folder");
  runtimeDir_ = pattern;
  const std::string bin = runtimeDir_ + "/bin";
  fs::create_directory(bin);
  // A copy carries no file capability; KWin's platform plugin wants its own name.
  fs::copy_file("/usr/bin/kwin_wayland", bin + "/kwin_wayland");

  // KWin's settings of its own: window animations off (KWin reads their speed from
  // kdeglobals), so that no frame of a window opening is drawn scaled or faded in, on a
  // machine whose GPU would run them as well as on one without.
  const std::string config = runtimeDir_ + "/config";
  fs::create_directory(config);
  std::ofstream(config + "/kdeglobals") << "[KDE]\nAnimationDurationFactor=0\n";

  const std::string busSocket = runtimeDir_ + "/bus";
  busAddress_ = "unix:path=" + busSocket;
  socket_ = runtimeDir_ + "/wayland-pryn";
  const std::vector<std::string> env = {
      "XDG_RUNTIME_DIR=" + runtimeDir_,
      "HOME=" + runtimeDir_,
      "XDG_CONFIG_HOME=" + config,
      "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
      "WAYLAND_DISPLAY=",
      "DISPLAY=",
      "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1",
      "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1",
  };
  const auto deadline = Clock::now() + kStartTimeout;
  try {
    bus_.Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + busAddress_}, {}, runtimeDir_,
               runtimeDir_ + "/dbus.log");
    bus_.AwaitReady([&] { return AcceptsConnections(busSocket); }, deadline, "dbus-daemon did not start");
    kwin_.Start({"env", "-u", "QT_QPA_PLATFORM", bin + "/kwin_wayland", "--virtual", "--width",
                 std::to_string(options.width), "--height", std::to_string(options.height), "--output-count",
                 std::to_string(options.outputs), "--socket", "wayland-pryn"},
                env, runtimeDir_, runtimeDir_ + "/kwin.log");
    kwin_.AwaitReady([&] { return AcceptsConnections(socket_); }, deadline,
                     "kwin_wayland did not start (is the kwin-wayland package installed?)");
    client_ = std::make_unique<Client>(socket_);
    if (client_->globals.outputs.size() != static_cast<std::size_t>(options.outputs))
      throw std::runtime_error("KWin made " + std::to_string(client_->globals.outputs.size()) + " outputs, not " +
                               std::to_string(options.outputs));
    for (int output = 0; output < options.outputs; ++output)
      if (options.scale != 1) SetScale(options.scale, output);
    // KWin's D-Bus interfaces may come up after its socket: wait for a first screenshot.
    bool answered = false;
    while (!answered) {
      try {
        Screenshot();
        answered = true;
      } catch (const std::runtime_error&) {
        if (Clock::now() > deadline) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  } catch (...) {
    Stop();
    throw;
  }
}

KWinServer::~KWinServer() { Stop(); }

// The order matters: the client disconnects while KWin still runs, KWin ends before the bus it
// uses, and the folder goes once no server writes to it. A second call finds nothing left to do.
// The error code keeps remove_all from throwing, which in the destructor would end the program.
void KWinServer::Stop() {
  client_.reset();
  kwin_.Stop();
  bus_.Stop();
  std::error_code ignored;
  if (!runtimeDir_.empty()) fs::remove_all(runtimeDir_, ignored);
  runtimeDir_.clear();
}

// Entries have the NAME=value form that Spawn takes as `extra`. WAYLAND_DISPLAY is a full path.
std::vector<std::string> KWinServer::ClientEnvironment() const {
  return {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + socket_, "QT_QPA_PLATFORM=wayland",
          "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
}

// The log lies in the runtime folder, so after Stop() this is empty.
std::string KWinServer::Log() const { return kwin_.Log(); }

void KWinServer::SetScale(double scale, int output) {
  const bool applied =
      Configure(client_->display, client_->globals, output,
                [scale](kde_output_configuration_v2* configuration, kde_output_device_v2* device) {
                  // Wayland's fixed-point numbers count in 1/256, so 1.25 is sent as 320 and a
                  // scale between two steps becomes a neighbouring one.
                  kde_output_configuration_v2_scale(configuration, device, wl_fixed_from_double(scale));
                });
  if (!applied)
    throw std::runtime_error("KWin did not set output " + std::to_string(output) + "'s scale to " +
                             std::to_string(scale));
}

void KWinServer::SetEnabled(int output, bool enabled) {
  const bool applied = Configure(client_->display, client_->globals, output,
                                 [enabled](kde_output_configuration_v2* configuration, kde_output_device_v2* device) {
                                   kde_output_configuration_v2_enable(configuration, device, enabled ? 1 : 0);
                                 });
  if (!applied)
    throw std::runtime_error("KWin did not " + std::string(enabled ? "enable" : "disable") + " output " +
                             std::to_string(output));
}

void KWinServer::PointerMoveTo(double x, double y) {
  org_kde_kwin_fake_input_pointer_motion_absolute(client_->globals.input, wl_fixed_from_double(x),
                                                  wl_fixed_from_double(y));
  // Sends the request and waits until KWin has read it, so a following button event or screenshot
  // comes after the move.
  wl_display_roundtrip(client_->display);
}

void KWinServer::PointerButton(unsigned button, bool down) {
  // Linux's button codes: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE.
  constexpr uint32_t kCodes[] = {0, 0x110, 0x112, 0x111};
  // `button` indexes the table: 1 sends 0x110, 2 sends 0x112 and 3 sends 0x111. The mask keeps the
  // index inside the four entries, so 5 acts as 1.
  org_kde_kwin_fake_input_button(client_->globals.input, kCodes[button & 3], down ? 1 : 0);
  wl_display_roundtrip(client_->display);
}

// Example: for x 100 and width 300, with the frame at 50 and 308 wide and the surface at 54 and
// 300 wide, the frame goes to 100 - 4 = 96 with width 300 + 8 = 308, which puts the surface at
// 100. Every window of class `appId` is moved, and finding none is no error. `appId` is pasted
// into a quoted script string, so it must not contain a quote.
void KWinServer::PlaceWindow(const std::string& appId, int x, int y, int width, int height) {
  // The window's surface (its "buffer geometry", the client area with server-side
  // decorations) goes where asked; the frame, which KWin moves and sizes, keeps the
  // decoration's borders around it.
  const std::string script =
      "for (const w of workspace.clientList()) {\n"
      "  if (w.resourceClass != '" +
      appId +
      "') continue;\n"
      "  const f = w.frameGeometry, c = w.bufferGeometry;\n"
      "  w.frameGeometry = {x: " +
      std::to_string(x) + " - (c.x - f.x), y: " + std::to_string(y) +
      " - (c.y - f.y), width: " + std::to_string(width) + " + (f.width - c.width), height: " + std::to_string(height) +
      " + (f.height - c.height)};\n"
      "}\n";
  const std::string path = runtimeDir_ + "/place.js";
  // The temporary stream closes at the end of this statement, so the script is completely written
  // before KWin is asked to load it.
  std::ofstream(path) << script;
  QDBusConnection bus =
      QDBusConnection::connectToBus(QString::fromStdString(busAddress_), QStringLiteral("pryn-kwin-script"));
  if (!bus.isConnected()) throw std::runtime_error("cannot reach KWin's session bus at " + busAddress_);
  const auto call = [&](const QString& path, const QString& interface, const QString& method,
                        const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
    message.setArguments(args);
    return bus.call(message, QDBus::Block, 20000);
  };
  const QString plugin = QStringLiteral("pryn-place");
  const QString scripting = QStringLiteral("org.kde.kwin.Scripting");
  // Frees the plugin name from an earlier call's script. The reply is ignored, because on the
  // first call there is nothing to unload.
  call(QStringLiteral("/Scripting"), scripting, QStringLiteral("unloadScript"), {plugin});
  const QDBusMessage loaded = call(QStringLiteral("/Scripting"), scripting, QStringLiteral("loadScript"),
                                   {QString::fromStdString(path), plugin});
  // A reply without arguments gives -1. The message type is checked as well, because text in an
  // error reply would convert to 0 and pass for a script number.
  const int id = loaded.arguments().value(0, -1).toInt();
  if (loaded.type() != QDBusMessage::ReplyMessage || id < 0)
    throw std::runtime_error("KWin did not load the script: " + loaded.errorMessage().toStdString());
  // KWin 5.27 names a loaded script's object by its number. The script stays loaded
  // until the next call: unloading it now would stop it before it has run.
  QDBusMessage ran = call(QStringLiteral("/Scripting/Script") + QString::number(id),
                          QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"), {});
  // Tries the script's other possible object path: number 3 is called at /Scripting/Script3 first,
  // then at /3. Only if both fail is it an error.
  if (ran.type() != QDBusMessage::ReplyMessage)
    ran = call(QStringLiteral("/") + QString::number(id), QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"),
               {});
  QDBusConnection::disconnectFromBus(QStringLiteral("pryn-kwin-script"));
  if (ran.type() != QDBusMessage::ReplyMessage)
    throw std::runtime_error("KWin did not run the script: " + ran.errorMessage().toStdString());
}

OutputShot KWinServer::Screenshot(int output) const {
  // Qt keeps connections by name and returns an existing one whatever address is asked for.
  // Disconnecting by name below lets the next call reach another server's bus.
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress_), QStringLiteral("pryn-kwin"));
  if (!bus.isConnected()) throw std::runtime_error("cannot reach KWin's session bus at " + busAddress_);
  int pipeFds[2];
  // Close-on-exec keeps the pipe out of child processes; one that held the write end would keep
  // the reader from seeing the end of the data.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // KWin writes the image into the pipe while the call is answered: read it meanwhile.
  std::vector<char> data;
  // A pipe holds far less than an image (64 KiB by default on Linux), so KWin would block in the
  // middle of writing if nobody read. Until join() returns, `data` belongs to this thread alone.
  std::thread reader([&data, fd = pipeFds[0]] {
    char chunk[65536];
    ssize_t n = 0;
    pollfd readable{fd, POLLIN, 0};
    // Never waits on a pipe that stays open with nothing more to come: 20 s at most.
    while (poll(&readable, 1, 20000) > 0 && (n = read(fd, chunk, sizeof chunk)) > 0)
      data.insert(data.end(), chunk, chunk + n);
    close(fd);
  });
  // Declared outside the block so that it outlives `call`. The message must be gone before the
  // join: its copy of the write end would keep the pipe open, and the reader would wait out its 20
  // seconds.
  QDBusMessage reply;
  {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"),
        output < 0 ? QStringLiteral("CaptureWorkspace") : QStringLiteral("CaptureScreen"));
    QVariantMap captureOptions;
    captureOptions.insert(QStringLiteral("native-resolution"), true);
    captureOptions.insert(QStringLiteral("include-cursor"), false);
    // The virtual back end names its outputs Virtual-0, Virtual-1, ...
    if (output >= 0) call << QStringLiteral("Virtual-%1").arg(output);
    // CaptureScreen takes the output's name before these two arguments; CaptureWorkspace, used for
    // a negative `output`, takes just these.
    call << captureOptions << QVariant::fromValue(QDBusUnixFileDescriptor(pipeFds[1]));
    close(pipeFds[1]);  // the call holds a copy of the write end, and lets it go with the call
    reply = bus.call(call, QDBus::Block, 20000);
  }
  reader.join();  // KWin closes its copy once the whole image is written
  QDBusConnection::disconnectFromBus(QStringLiteral("pryn-kwin"));
  if (reply.type() != QDBusMessage::ReplyMessage)
    throw std::runtime_error("KWin refused the screenshot: " + reply.errorMessage().toStdString());
  // A key missing from the map converts to 0, so a reply without a width or height is refused by
  // the check below.
  const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().value(0));
  const int width = results.value(QStringLiteral("width")).toInt();
  const int height = results.value(QStringLiteral("height")).toInt();
  const int stride = results.value(QStringLiteral("stride")).toInt();
  const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toInt());
  // QImage trusts the sizes it is given, so they are checked against the bytes received: 800 x 600
  // with a stride of 3200 needs 1,920,000. The cast makes the product size_t, which a large image
  // cannot overflow as it could an int.
  if (width <= 0 || height <= 0 || static_cast<std::size_t>(stride) * height > data.size())
    throw std::runtime_error("KWin's screenshot is short: " + std::to_string(data.size()) + " bytes for " +
                             std::to_string(width) + " x " + std::to_string(height));
  // The stride is passed on because rows may be padded beyond width times pixel size.
  return OutputShot::FromImage(QImage(reinterpret_cast<const uchar*>(data.data()), width, height, stride, format));
}
