/*
 * Runs a private weston process and turns its screenshots into plain pixel arrays. The constructor
 * makes a runtime folder, writes the configuration into it, starts weston and waits for its
 * socket. ClientEnvironment and Screenshot reach the server through that same folder and socket
 * name, so they are of use only until Stop removes the folder. Screenshot runs a separate tool,
 * loads the PNG it leaves behind and passes the image to OutputShot::FromImage.
 */
#include "Weston.h"

#include "ChildProcess.h"

#include <unistd.h>
#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kScreenshotTimeout = std::chrono::seconds(20);

// Settings that keep what the output shows still: no lock screen, no fade-in at start,
// no zoom when a window opens or closes, no dimming of unfocused windows.
constexpr const char* kConfig =
    "[shell]\n"
    "locking=false\n"
    "startup-animation=none\n"
    "animation=none\n"
    "close-animation=none\n"
    "focus-animation=none\n";

}  // namespace

std::vector<std::uint32_t> OutputShot::Crop(int x, int y, int w, int h) const {
  // Starts as all zeros, so parts of the rectangle outside the shot stay black and the result
  // keeps its full w x h size: with x = -2 the first two columns are 0.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 0);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const int sx = x + col, sy = y + row;
      if (sx >= 0 && sy >= 0 && sx < width && sy < height) out[static_cast<std::size_t>(row) * w + col] = At(sx, sy);
    }
  return out;
}

OutputShot OutputShot::FromImage(const QImage& image) {
  // In Format_RGB32 each pixel is one 32-bit value with 0xFF on top, which lets a row be read as
  // integers below; the mask there turns 0xFF102030 into 0x102030.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  OutputShot shot;
  shot.width = rgb.width();
  shot.height = rgb.height();
  shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
  for (int y = 0; y < shot.height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
    for (int x = 0; x < shot.width; ++x) shot.pixels[static_cast<std::size_t>(y) * shot.width + x] = line[x] & 0xFFFFFF;
  }
  return shot;
}

WestonServer::WestonServer(const Options& options) {
  // mkdtemp makes the folder with mode 0700, which Wayland's runtime folder must have.
  std::string pattern = (fs::temp_directory_path() / "pryn-weston-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the string holds the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("weston: cannot make a runtime folder");
  runtimeDir_ = pattern;
  static std::atomic<int> counter{0};
  // Process id and counter keep the names of several servers apart: the second one in process 4711
  // is "pryn-4711-1".
  socket_ = "pryn-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  const std::string config = runtimeDir_ + "/weston.ini";
  {
    // The inner scope closes the file, so its text is written out before weston starts and reads
    // it.
    std::ofstream file(config);
    file << kConfig;
    for (std::size_t i = 0; i < options.outputScales.size(); ++i)
      file << "[output]\nname=screen" << i << "\nscale=" << options.outputScales[i] << "\n";
  }
  // Several outputs are asked for only on the X11 back end. Their scales then come from the
  // [output] sections, {1, 2} giving screen0 scale 1 and screen1 scale 2; otherwise --scale passes
  // the single options.scale.
  const bool severalOutputs = !options.xDisplay.empty() && options.outputScales.size() > 1;

  std::vector<std::string> argv = {
      "weston",
      options.xDisplay.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
      "--socket=" + socket_,
      "--width=" + std::to_string(options.width),
      "--height=" + std::to_string(options.height),
      severalOutputs ? "--output-count=" + std::to_string(options.outputScales.size())
                     : "--scale=" + std::to_string(options.scale),
      "--use-pixman",
      "--debug",  // enables the screenshooter
      "--idle-time=0",
      "--config=" + config,
  };
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY="};
  if (!options.xDisplay.empty()) env.push_back("DISPLAY=" + options.xDisplay);
  try {
    server_.Start(argv, env, runtimeDir_, runtimeDir_ + "/weston.log");
    server_.AwaitReady([&] { return AcceptsConnections(runtimeDir_ + "/" + socket_); }, Clock::now() + kStartTimeout,
                       "weston did not start (are the weston packages installed?)");
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so a failed start is
    // cleaned up here.
    Stop();
    throw;
  }
}

WestonServer::~WestonServer() { Stop(); }

void WestonServer::Stop() {
  // The process goes first, so that it no longer uses the folder while that is being removed.
  server_.Stop();
  if (!runtimeDir_.empty()) {
    std::error_code ignored;
    fs::remove_all(runtimeDir_, ignored);
    // The empty name makes a second call skip the removal.
    runtimeDir_.clear();
  }
}

std::vector<std::string> WestonServer::ClientEnvironment() const {
  // WAYLAND_DISPLAY is a bare name that clients look up in XDG_RUNTIME_DIR, so the two must be
  // passed together.
  return {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + socket_, "QT_QPA_PLATFORM=wayland"};
}

std::string WestonServer::Log() const { return server_.Log(); }

OutputShot WestonServer::Screenshot() const {
  // The screenshooter writes wayland-screenshot-<time>.png into its working folder;
  // a fresh folder each time holds exactly that one file.
  std::string pattern = runtimeDir_ + "/shot-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a screenshot folder");
  const std::string folder = pattern;
  // The log lies outside the fresh folder, so it is still there for the error message once that
  // folder is gone.
  const pid_t pid = Spawn({"weston-screenshooter"}, {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + socket_},
                          folder, runtimeDir_ + "/screenshooter.log");
  const int status = WaitFor(pid, kScreenshotTimeout);
  std::string png;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".png") png = entry.path().string();
  // The image is loaded into memory here, before its file is removed; no PNG leaves a null image.
  const QImage image =
      png.empty() ? QImage() : QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  // Checked only after the removal, so a failed screenshot leaves no folder behind either.
  if (status != 0 || image.isNull())
    throw std::runtime_error("weston-screenshooter failed (exit " + std::to_string(status) +
                             "): " + ReadFile(runtimeDir_ + "/screenshooter.log"));
  return OutputShot::FromImage(image);
}
