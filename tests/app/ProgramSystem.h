// The systems the end-to-end tests run the program on, and how each starts it: the
// Linux build as it is, on the test's X server; the Windows build's Pryn.exe under
// Wine (scripts/wine-run, the project's Wine prefix), on the same kind of X server.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ProgramHarness.h"

struct ProgramSystem {
  virtual ~ProgramSystem() = default;

  // Starts `executable` on `display` at `scale` times the standard density (96 DPI),
  // with the extra `environment` entries ("NAME=value").
  virtual std::unique_ptr<RunningProgram> Launch(const std::string& executable, const std::string& display,
                                                 double scale, std::vector<std::string> environment = {}) const = 0;
  // Puts back what a run changed outside the program and ends what it left running.
  virtual void AfterRun() const {}
  // The picture the program embeds, for comparing the screen with.
  const ReferencePicture& Picture() const;

  std::string name;     // in test names
  std::string program;  // the program, and the same without its picture
  std::string programWithoutPicture;
  std::string pictureFile;
  int startTimeoutMs = 30000;
  int frameTimeoutMs = 5000;
  // Whether the tests place the main window away from the screen's corner: where the
  // program's window system follows a move made from outside (Wine keeps its own).
  bool placesWindow = true;
  // The leftmost client x the pointer reaches, left of the panel, with the window where it is.
  int leftmostX = -5;
  // How a line of standard error ends: the Windows C runtime writes text mode.
  std::string lineEnd = "\n";
  // Whether a test can hold the graphics device back (PRYN_TEST_HOLD_DEVICE), so that
  // the program's first frames are drawn on the processor until the test lets the
  // device take over: the Qt program's; Direct2D's device is there from the start.
  bool holdsDevice = false;
  // A d2d1.dll that leaves a mark beside itself if a program loads it; empty where the
  // system has no such library.
  std::string plantedD2D1;

 private:
  mutable std::unique_ptr<ReferencePicture> picture_;
};

// Test names and messages show a system by its name.
inline void PrintTo(const ProgramSystem* system, std::ostream* os) { *os << system->name; }

// Every system whose program this build has: Linux always, Windows when a Windows
// build tree was given.
const std::vector<const ProgramSystem*>& ProgramSystems();
// Those whose program loads d2d1.dll (Windows').
std::vector<const ProgramSystem*> Direct2DSystems();
// The Qt program's: fractional scale factors, Qt's logging rules, the X11 window icon.
std::vector<const ProgramSystem*> QtSystems();

struct StartupErrorCase {
  const ProgramSystem* system;
  std::string name;
  std::string executable;
  std::string message;  // the error box's text, also the line on standard error
};

// The start-up errors each system's builds show.
std::vector<StartupErrorCase> StartupErrorCases();

inline void PrintTo(const StartupErrorCase& c, std::ostream* os) { *os << c.system->name << "_" << c.name; }
