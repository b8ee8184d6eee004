// A private GNOME Shell for end-to-end tests: Debian's gnome-shell on mutter's headless
// back end with one virtual monitor, started by the test itself, so nothing needs a
// real display or GPU.
//
// Implements: gnome-shell --headless --virtual-monitor WxH --wayland in a private
// runtime folder (removed afterwards), with a session bus of its own and a second bus
// as its system bus (on which it finds none of the system's services, and goes on
// without them); mutter's default layout, where the stage is in device pixels and a
// scale only sets the clients' buffer scale ("physical"), or its experimental one,
// where the stage is in logical pixels ("logical", scale-monitor-framebuffer); the
// monitor's scale set at start and while a program runs, through
// org.gnome.Mutter.DisplayConfig (GetCurrentState, ApplyMonitorsConfig), as GNOME
// Settings does; screenshots of the whole stage in device pixels
// (org.gnome.Shell.Screenshot); real pointer input through a Clutter virtual pointer,
// which mutter handles as any input device's (made and driven through
// org.gnome.Shell.Eval). The shell allows those two interfaces to no one but its own
// tools unless it runs in its unsafe mode: a small extension of the test's own,
// enabled in the session's settings, turns it on, blocks the shell's notification
// banners (they would cover windows) and leaves the overview the shell starts in.
// The shell needs no privileges: a test run as root runs it as the system's
// unprivileged user "nobody" (setpriv), in a runtime folder of that user's, as it runs
// sway; the buses and the clients, the program and the tools, stay the test's. The
// shell ends with its session bus, which ends with the test.
// Leaves out: Xwayland, keyboards, several monitors.
#pragma once

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Weston.h"  // OutputShot

// One gnome-shell process (and its two buses), stopped and cleaned away when destroyed.
class GnomeShellServer {
 public:
  // How mutter lays out a scaled monitor: the stage in device pixels with the scale
  // given to clients alone (mutter's default), or the stage in logical pixels.
  enum class Layout { kPhysical, kLogical };

  struct Options {
    int width = 2560;  // the virtual monitor's mode, device pixels
    int height = 1600;
    double scale = 1;
    Layout layout = Layout::kPhysical;
  };

  // Starts the buses and the shell, and returns once the shell's Wayland socket accepts
  // connections, its start-up is over, the monitor has the scale asked for and the
  // shell answers on its unsafe interfaces. Throws std::runtime_error with the end of
  // the shell's log if it does not start.
  explicit GnomeShellServer(const Options& options);
  ~GnomeShellServer();
  GnomeShellServer(const GnomeShellServer&) = delete;
  GnomeShellServer& operator=(const GnomeShellServer&) = delete;

  // "NAME=value" entries that make a Qt program a client of this compositor.
  std::vector<std::string> ClientEnvironment() const;

  // Sets the monitor's scale (1, 2, ...) as GNOME Settings does, and returns once mutter
  // reports it. Throws std::runtime_error when mutter refuses it.
  void SetScale(double scale);
  double Scale() const { return scale_; }
  Layout LayoutMode() const { return layout_; }

  // Stage coordinates per device pixel: 1 on the default layout, 1 / scale on the
  // logical one.
  double StagePerDevicePixel() const { return layout_ == Layout::kLogical ? 1 / scale_ : 1; }

  // Moves the pointer to (x, y) in the stage's coordinates, and presses (`down`) or
  // releases `button` (1 left, 2 middle, 3 right), as an input device does.
  void PointerMoveTo(double x, double y);
  void PointerButton(unsigned button, bool down);

  // The whole stage as it is now, device pixels. Throws std::runtime_error when the
  // shell refuses the screenshot.
  OutputShot Screenshot() const;

  // Runs `code` in the shell (org.gnome.Shell.Eval); what it evaluates to, as JSON.
  // Throws std::runtime_error when the shell refuses it or the code throws.
  std::string Eval(const std::string& code) const;

  // The shell's log so far, for failure messages.
  std::string Log() const;

 private:
  // Runs `gdbus call` on the session bus with `arguments` (destination, object path,
  // method and the method's arguments); its standard output, or throws
  // std::runtime_error with what it said.
  std::string Call(const std::vector<std::string>& arguments) const;
  double CurrentScale(std::string* serial, std::string* mode) const;
  void Stop();

  ServerProcess sessionBus_;
  ServerProcess systemBus_;
  ServerProcess shell_;
  std::string runtimeDir_;  // the shell's, owned by the user it runs as
  std::string clientDir_;   // the buses' and the clients', owned by this process's user
  std::string socket_;      // the Wayland socket's full path
  std::string busAddress_;  // the session bus's
  double scale_ = 1;
  Layout layout_ = Layout::kPhysical;
};
