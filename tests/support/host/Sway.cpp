#include "Sway.h"

#include <pwd.h>
#include <unistd.h>
#include <QImage>
#include <QString>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "ChildProcess.h"

// The generated protocol header, after the C++ headers: it is C.
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kToolTimeout = std::chrono::seconds(20);

std::string MakePrivateFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("sway: cannot make a runtime folder");
  return pattern;
}

// The first entry of `folder` whose name starts with `prefix` and ends with `suffix`
// and that accepts connections; empty when none does yet.
std::string FindSocket(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 || name.ends_with(".lock"))
      continue;
    if (AcceptsConnections(entry.path().string())) return entry.path().string();
  }
  return {};
}

// The registry's globals a virtual pointer needs.
struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void OnGlobalRemoved(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

}  // namespace

// A client of sway's that holds a virtual pointer, so that sway's seat has a pointer
// (on the headless back end it has no input device) and its clients get pointer
// events for what sway's own cursor does. Never moved itself.
struct SwayServer::PointerDevice {
  wl_display* display = nullptr;
  Globals globals;
  zwlr_virtual_pointer_v1* pointer = nullptr;

  explicit PointerDevice(const std::string& socket) {
    display = wl_display_connect(socket.c_str());
    if (!display) throw std::runtime_error("cannot connect to sway at " + socket);
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.pointers) throw std::runtime_error("sway offers no seat or no virtual pointers");
    pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    wl_display_roundtrip(display);
  }
  ~PointerDevice() { wl_display_disconnect(display); }

  // Milliseconds for the events' time stamps.
  static uint32_t Now() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
  }

  // Sends the events and waits until sway has handled them.
  void Flush() {
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
  }
  PointerDevice(const PointerDevice&) = delete;
  PointerDevice& operator=(const PointerDevice&) = delete;
};

SwayServer::SwayServer(const Options& options) {
  runtimeDir_ = MakePrivateFolder("pryn-sway-XXXXXX");
  clientDir_ = MakePrivateFolder("pryn-sway-client-XXXXXX");
  std::vector<std::string> argv = {"sway", "--config", runtimeDir_ + "/config"};
  {
    std::ofstream config(runtimeDir_ + "/config");
    config << "output " << kOutput << " mode " << options.width << "x" << options.height << " scale " << options.scale
           << "\n"
           << "for_window [app_id=\".*\"] floating enable\n"
           << "default_floating_border none\n"
           << (options.xwayland ? "xwayland force\n" : "xwayland disable\n");
  }
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) throw std::runtime_error("sway will not run as root, and there is no user \"nobody\" to run it as");
    for (const std::string& path : {runtimeDir_, runtimeDir_ + "/config"})
      if (chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) throw std::runtime_error("sway: chown failed");
    argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                               "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"});
  }
  const std::vector<std::string> env = {
      "XDG_RUNTIME_DIR=" + runtimeDir_, "HOME=" + runtimeDir_, "WAYLAND_DISPLAY=",          "DISPLAY=",
      "WLR_BACKENDS=headless",          "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
  };
  // sway makes no command socket of its own when SWAYSOCK is set, even empty.
  argv.insert(argv.begin(), {"env", "-u", "SWAYSOCK"});
  try {
    server_.Start(argv, env, runtimeDir_, clientDir_ + "/sway.log");
    server_.AwaitReady(
        [&] {
          return !(socket_ = FindSocket(runtimeDir_, "wayland-", "")).empty() &&
                 !(ipcSocket_ = FindSocket(runtimeDir_, "sway-ipc.", ".sock")).empty();
        },
        Clock::now() + kStartTimeout, "sway did not start (is the sway package installed?)");
    pointerDevice_ = std::make_unique<PointerDevice>(socket_);
  } catch (...) {
    Stop();
    throw;
  }
}

SwayServer::~SwayServer() { Stop(); }

void SwayServer::PointerMove(double dx, double dy) {
  zwlr_virtual_pointer_v1_motion(pointerDevice_->pointer, PointerDevice::Now(), wl_fixed_from_double(dx),
                                 wl_fixed_from_double(dy));
  pointerDevice_->Flush();
}

void SwayServer::PointerButton(unsigned button, bool down) {
  // Linux's button codes: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE.
  constexpr uint32_t kCodes[] = {0, 0x110, 0x112, 0x111};
  zwlr_virtual_pointer_v1_button(pointerDevice_->pointer, PointerDevice::Now(), kCodes[button & 3], down ? 1 : 0);
  pointerDevice_->Flush();
}

void SwayServer::Stop() {
  pointerDevice_.reset();
  server_.Stop();
  std::error_code ignored;
  for (std::string* dir : {&runtimeDir_, &clientDir_})
    if (!dir->empty()) {
      fs::remove_all(*dir, ignored);
      dir->clear();
    }
}

std::vector<std::string> SwayServer::ClientEnvironment() const {
  // A full path in WAYLAND_DISPLAY reaches the socket in sway's own runtime folder; the
  // client keeps a runtime folder of its own user's.
  return {"XDG_RUNTIME_DIR=" + clientDir_, "WAYLAND_DISPLAY=" + socket_, "QT_QPA_PLATFORM=wayland"};
}

std::string SwayServer::XDisplay() const {
  // sway tells the programs it starts the display in their environment: one of them
  // writes it where the test reads it, once it has let this process's user in (the X
  // server lets in the user sway runs as alone).
  const std::string file = runtimeDir_ + "/display";
  const auto deadline = Clock::now() + kStartTimeout;
  const passwd* user = getpwuid(geteuid());
  const std::string name = user ? user->pw_name : "root";
  Command("exec 'xhost +si:localuser:" + name + " && echo $DISPLAY > " + file + "'");
  std::string display;
  while (display.empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    display = ReadFile(file);
    while (!display.empty() && std::isspace(static_cast<unsigned char>(display.back()))) display.pop_back();
  }
  if (display.empty()) throw std::runtime_error("sway has no X server; its log:\n" + Log());
  return display;
}

std::string SwayServer::Log() const { return server_.Log(); }

void SwayServer::Command(const std::string& command) const {
  const std::string log = clientDir_ + "/swaymsg.log";
  fs::remove(log);
  const pid_t pid = Spawn({"sh", "-c", "exec swaymsg " + command}, {"SWAYSOCK=" + ipcSocket_}, clientDir_, log);
  const int status = WaitFor(pid, kToolTimeout);
  if (status != 0)
    throw std::runtime_error("swaymsg " + command + " failed (exit " + std::to_string(status) + "): " + ReadFile(log));
}

std::string SwayServer::Query(const std::string& type) const {
  const std::string log = clientDir_ + "/swaymsg-query.log";
  fs::remove(log);
  const pid_t pid = Spawn({"swaymsg", "-r", "-t", type}, {"SWAYSOCK=" + ipcSocket_}, clientDir_, log);
  const int status = WaitFor(pid, kToolTimeout);
  if (status != 0) throw std::runtime_error("swaymsg -t " + type + " failed (exit " + std::to_string(status) + ")");
  return ReadFile(log);
}

OutputShot SwayServer::Screenshot() const {
  const std::string png = clientDir_ + "/shot.png";
  fs::remove(png);
  std::vector<std::string> env = ClientEnvironment();
  const pid_t pid = Spawn({"grim", png}, env, clientDir_, clientDir_ + "/grim.log");
  const int status = WaitFor(pid, kToolTimeout);
  const QImage image =
      status == 0 ? QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32) : QImage();
  if (image.isNull())
    throw std::runtime_error("grim failed (exit " + std::to_string(status) +
                             "): " + ReadFile(clientDir_ + "/grim.log"));
  return OutputShot::FromImage(image);
}
