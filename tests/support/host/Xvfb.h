// A private X server for a test process, so nothing needs a real display.
//
// Implements: EnsureXvfb (one server for this process, shared by its tests, gone
// when the process ends) and XvfbServer (a server of a chosen screen size whose
// display name is handed to a child process, for end-to-end tests).
// Leaves out: authorisation cookies (the servers listen on a local socket only)
// and window managers (a window shows exactly where it is placed).
#pragma once

#include <string>

#include "ChildProcess.h"

// One Xvfb process, stopped when this object is destroyed.
class XvfbServer {
 public:
  // Starts Xvfb with one screen of width x height pixels at 24 bits, on a display
  // number the server picks itself, and returns once it accepts connections.
  // Throws std::runtime_error if the server cannot be started.
  XvfbServer(int width, int height);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // The value for DISPLAY, e.g. ":3".
  const std::string& Display() const { return display_; }

 private:
  ServerProcess server_;
  std::string display_;
};

// Starts this process's own Xvfb on the first call (later calls return at once,
// whatever their size), points DISPLAY at it and makes Qt use its X11 backend.
// Call it before the first Qt application object is created.
void EnsureXvfb(int width = 1600, int height = 1200);
