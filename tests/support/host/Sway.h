// A private sway compositor for end-to-end tests: Debian's sway on its headless back
// end with the pixman renderer, started by the test itself, so nothing needs a real
// display or GPU.
//
// Implements: sway in a private runtime folder (removed afterwards) with one output of
// a given size and scale, new windows floating (so that a window keeps its own size
// whatever the output's); sway's commands (swaymsg), by which a test changes the
// output's scale while a program runs and places sway's pointer (`seat seat0 cursor
// set X Y`); a virtual pointer device that moves it and presses its buttons (real
// Wayland input, through sway's own input handling); screenshots of the
// output (grim); its tree of windows (swaymsg -t get_tree); the environment a Wayland
// client needs to reach it.
// sway refuses to run as root: a test run as root starts it as the system's
// unprivileged user "nobody" (setpriv), in a runtime folder of that user's; its
// clients, the program and the tools, stay the test's. On the headless back end sway's
// seat has no pointer until a client makes a virtual one: the server holds one.
// On request sway's X server (Xwayland) too, started with sway, for X11 programs.
// Leaves out: keyboards, several outputs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Weston.h"  // OutputShot

// One sway process, stopped (and its runtime folders removed) when destroyed.
class SwayServer {
 public:
  struct Options {
    int width = 2400;  // the output's mode, device pixels
    int height = 1600;
    double scale = 1;
    bool xwayland = false;  // start sway's X server too (XDisplay)
  };

  // The name of the output sway's headless back end makes.
  static constexpr const char* kOutput = "HEADLESS-1";

  // Starts sway and returns once its Wayland socket and its command socket accept
  // connections. Throws std::runtime_error with the end of sway's log if it does not.
  explicit SwayServer(const Options& options);
  ~SwayServer();
  SwayServer(const SwayServer&) = delete;
  SwayServer& operator=(const SwayServer&) = delete;

  // "NAME=value" entries that make a Qt program a client of this compositor.
  std::vector<std::string> ClientEnvironment() const;

  // With Options::xwayland: the display of sway's X server (":N"), which X11 programs
  // open to show their windows on sway's output. Throws std::runtime_error without one.
  std::string XDisplay() const;

  // Runs one sway command (what follows `swaymsg`, e.g. "output HEADLESS-1 scale 2").
  // Throws std::runtime_error when sway refuses it.
  void Command(const std::string& command) const;

  // sway's tree of outputs, workspaces and windows as swaymsg prints it (JSON), or
  // another of its lists with `type` ("get_workspaces", say). Throws std::runtime_error
  // when swaymsg fails.
  std::string Query(const std::string& type = "get_tree") const;

  // Moves sway's pointer by (dx, dy) logical pixels of its layout, and presses (`down`)
  // or releases `button` (1 left, 2 middle, 3 right), as an input device does: the
  // client under the pointer, or holding its button, gets the events. (sway's own
  // `seat seat0 cursor set X Y` places the pointer, but while a button is down its
  // moves reach no client until the release.)
  void PointerMove(double dx, double dy);
  void PointerButton(unsigned button, bool down);

  // The whole output as it is now, device pixels. Throws std::runtime_error when grim fails.
  OutputShot Screenshot() const;

  // The compositor's log so far, for failure messages.
  std::string Log() const;

 private:
  struct PointerDevice;
  void Stop();

  std::unique_ptr<PointerDevice> pointerDevice_;

  ServerProcess server_;
  std::string runtimeDir_;  // sway's, owned by the user sway runs as
  std::string clientDir_;   // the clients', owned by this process's user
  std::string socket_;      // the Wayland socket's full path
  std::string ipcSocket_;   // the command socket's full path
};
