// Driving the built program from outside, as a user would: start it on an X server,
// find its windows, read its screen, and compare what it shows with the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ReferencePicture.h"
#include "Screen.h"

// The program running in a child process; killed if still running when destroyed.
class RunningProgram {
 public:
  // Starts `executable` with DISPLAY set to `display` (unset when empty), Qt's X11
  // back end, the extra `environment` entries ("NAME=value"), which replace any of the
  // same name, and the command-line `arguments`; its standard error is collected.
  RunningProgram(const std::string& executable, const std::string& display,
                 const std::vector<std::string>& environment = {}, const std::vector<std::string>& arguments = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Waits for the program to end; its exit code, or -1 if it is still running after
  // `timeoutMs`, or 128 + the signal that ended it.
  int WaitForExit(int timeoutMs);
  // What the program wrote to standard error so far.
  std::string StandardError();
  // Waits until the program has written `text` to standard error, woken by what it
  // writes; false once it closed standard error without it, or after `timeoutMs`.
  bool WaitForStandardError(const std::string& text, int timeoutMs);
  // The same for any one of `texts`, written from byte `from` of standard error on.
  bool WaitForStandardError(const std::vector<std::string>& texts, int timeoutMs, std::size_t from = 0);
  // How much the program has written to standard error so far, bytes.
  std::size_t StandardErrorSize();
  // The program's process id.
  int Pid() const { return pid_; }

 private:
  void DrainStandardError();

  int pid_ = -1;
  int stderrFd_ = -1;
  int exitCode_ = -1;
  std::string stderr_;
};

// Waits until a mapped top-level window with `title` exists; 0 after `timeoutMs`.
unsigned long WaitForWindow(const XScreen& screen, const std::string& title, int timeoutMs);

// Waits until the w x h area at the client-area position (x, y) of `window` shows the
// picture at the offset; returns the number of differing pixels last seen (0 = shown),
// and that grab in `lastGrab` when given.
int WaitForPicture(const XScreen& screen, unsigned long window, int x, int y, int w, int h,
                   const ReferencePicture& picture, int offsetX, int offsetY, int timeoutMs,
                   std::string* firstDifference = nullptr, std::vector<std::uint32_t>* lastGrab = nullptr);

// Waits until the w x h area at the client-area position (x, y) of `window` shows
// something other than one plain colour (what an area shows before its first frame),
// and returns the number of its pixels that differ from the picture at the offset in
// that first grab (kept in `lastGrab` when given), without waiting for a later frame to
// put them right; the number of pixels if nothing shows within `timeoutMs`.
int WaitForFirstFrame(const XScreen& screen, unsigned long window, int x, int y, int w, int h,
                      const ReferencePicture& picture, int offsetX, int offsetY, int timeoutMs,
                      std::string* firstDifference = nullptr, std::vector<std::uint32_t>* lastGrab = nullptr);

// One start-up phase as the program reports it on standard error when Qt's logging
// rules turn its "pryn.startup" category on: the phase's one-word key and when it
// ended, in milliseconds on the monotonic clock (what std::chrono::steady_clock reads).
struct StartupReport {
  std::string key;
  double monotonicMs = 0;
};

// The start-up reports in `standardError`, in the order the program wrote them; other
// lines are skipped.
std::vector<StartupReport> ParseStartupReports(const std::string& standardError);

// Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
void RequestClose(const XScreen& screen, unsigned long window);

// Resizes the window's client area as a window manager would.
void ResizeWindow(const XScreen& screen, unsigned long window, int width, int height);

// Saves a w x h grab as a PNG file.
void SavePng(const std::vector<std::uint32_t>& grab, int w, int h, const std::string& path);

// Pauses the calling thread.
void SleepMs(int ms);
