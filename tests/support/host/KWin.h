// A private KWin compositor for end-to-end tests: Debian's kwin_wayland on its virtual
// back end, started by the test itself, so nothing needs a real display or GPU.
//
// Implements: kwin_wayland with virtual outputs of a given size in device pixels,
// in a private runtime folder with a session bus of its own (removed afterwards); the
// output's scale, fractional ones too, set at start and while a program runs (through
// KWin's output management protocol, as the display settings do); real pointer input
// through KWin's fake-input protocol (absolute moves in the compositor's logical
// space, button presses), which KWin handles as any input device's; screenshots of
// the whole output in device pixels (KWin's ScreenShot2 D-Bus interface); windows
// placed and sized through KWin's scripting (its Scripting D-Bus interface); the
// environment a Wayland client needs to reach it.
// The packaged kwin_wayland carries a file capability that a container may refuse to
// run, so the test runs a copy of it, which carries none, under the same name (KWin's
// own platform plugin insists on it).
// Outputs are enabled and disabled while a program runs, as screens plugged in and
// unplugged.
// Leaves out: Xwayland, keyboards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Weston.h"  // OutputShot

// One KWin process (and its session bus), stopped and cleaned away when destroyed.
class KWinServer {
 public:
  struct Options {
    int width = 2400;  // the output's mode, device pixels
    int height = 1600;
    double scale = 1;  // every output's
    int outputs = 1;   // side by side, left to right, each width x height
  };

  // Starts the session bus and KWin, and returns once KWin's socket accepts
  // connections, the output has the scale asked for and KWin answers a screenshot.
  // Throws std::runtime_error with the end of KWin's log if it does not start.
  explicit KWinServer(const Options& options);
  ~KWinServer();
  KWinServer(const KWinServer&) = delete;
  KWinServer& operator=(const KWinServer&) = delete;

  // "NAME=value" entries that make a Qt program a client of this compositor.
  std::vector<std::string> ClientEnvironment() const;

  // Sets output `output`'s scale (1.5, 2, ...) and waits until KWin has applied it.
  // Throws std::runtime_error when KWin refuses it.
  void SetScale(double scale, int output = 0);

  // Enables or disables output `output` (as a screen plugged in or unplugged) and waits
  // until KWin has applied it. Throws std::runtime_error when KWin refuses it.
  void SetEnabled(int output, bool enabled);

  // Moves the pointer to (x, y) in the compositor's logical space, and presses
  // (`down`) or releases `button` (1 left, 2 middle, 3 right), as an input device does.
  void PointerMoveTo(double x, double y);
  void PointerButton(unsigned button, bool down);

  // Places the client area of the window of the program whose Wayland application id
  // is `appId` at (x, y) in the compositor's logical space and gives it `width` x
  // `height` logical pixels, through KWin's scripting (as a user moves and resizes a
  // window). KWin runs the script shortly after this returns (it reads the script on
  // a thread of its own); the caller looks for the result. Throws std::runtime_error
  // when KWin refuses the script.
  void PlaceWindow(const std::string& appId, int x, int y, int width, int height);

  // The whole workspace (every output), or only output `output`, as it is now, device
  // pixels. Throws std::runtime_error when KWin refuses the screenshot.
  OutputShot Screenshot(int output = -1) const;

  // The compositor's log so far, for failure messages.
  std::string Log() const;

 private:
  struct Client;
  void Stop();

  std::unique_ptr<Client> client_;
  ServerProcess bus_;
  ServerProcess kwin_;
  std::string runtimeDir_;
  std::string socket_;
  std::string busAddress_;
};
