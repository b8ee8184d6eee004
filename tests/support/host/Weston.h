// A private Wayland compositor for end-to-end tests: Debian's weston, started by the
// test itself, so nothing needs a real display.
//
// Implements: weston on a socket of its own inside a private runtime folder (mode 0700,
// removed afterwards), with the headless back end or nested in an X server (whose
// pointer, driven by XTest, then becomes the compositor's pointer), at an output scale
// of 1 or 2; the environment a Wayland client needs to reach it; and screenshots of the
// whole output through weston's screenshooter (enabled by --debug).
// Nested in an X server it may have several outputs, each its own X window and scale,
// side by side in the compositor's space in the order given.
// Leaves out: keyboards, touch, window placement (weston's desktop
// shell places new windows where it likes; tests find them in the screenshot).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ChildProcess.h"

class QImage;

// What the compositor shows, in output device pixels (logical size × scale).
struct OutputShot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // The w x h rectangle at (x, y), row by row; pixels off the output read as 0.
  std::vector<std::uint32_t> Crop(int x, int y, int w, int h) const;

  // The whole of `image`, a compositor's screenshot in any of Qt's formats.
  static OutputShot FromImage(const QImage& image);
};

// One weston process, stopped (and its runtime folder removed) when destroyed.
class WestonServer {
 public:
  struct Options {
    int width = 1280;  // output size in logical pixels
    int height = 800;
    int scale = 1;
    // Empty: the headless back end. Else the X display weston opens its output window on.
    std::string xDisplay;
    // With an X display: the scale of each output, when there are several (their X
    // windows are titled "Weston Compositor - screen0", "... - screen1" and so on); each
    // output is width x height logical pixels, and `scale` is not used.
    std::vector<int> outputScales;
  };

  // Starts weston and returns once its socket accepts connections. Throws
  // std::runtime_error with the end of weston's log if it does not start.
  explicit WestonServer(const Options& options);
  ~WestonServer();
  WestonServer(const WestonServer&) = delete;
  WestonServer& operator=(const WestonServer&) = delete;

  // "NAME=value" entries that make a Qt program a client of this compositor.
  std::vector<std::string> ClientEnvironment() const;

  // The whole output as it is now. Throws std::runtime_error when the screenshooter fails.
  OutputShot Screenshot() const;

  // The compositor's log so far, for failure messages.
  std::string Log() const;

 private:
  void Stop();

  ServerProcess server_;
  std::string runtimeDir_;
  std::string socket_;
};
