// Inside the platform only: where start-up time goes, phase by phase.
//
// Each phase is reported once, when it ends. On Linux the report goes through Qt's
// logging category "pryn.startup", which like every Qt category is silent unless Qt's
// logging rules turn it on, e.g. QT_LOGGING_RULES="pryn.startup.debug=true"; on Windows
// it goes to the debugger's output when a debugger listens. The program has no switch
// of its own. A report names the phase, the time since main, and the time on the monotonic
// clock (steady_clock), so that whoever started the process and noted that clock just
// before can tell how long the process took to reach main:
//
//   pryn.startup: frame: first frame presented, 61.2 ms after main (monotonic 10234.567 ms)
//
// Phases are reported in the order they end; a phase reported again is ignored.
#pragma once

namespace Startup {

enum class TPhase {
  Main,         // the process has reached main
  Application,  // the application object is ready (Qt's application, the window system)
  Form,         // the main form's resource is read and its controls and windows are made
  Shown,        // the main form's window is asked to show
  Device,       // the GPU surface's OpenGL context is made and its shaders compiled
  Tiles,        // the device has drawn the picture's tiles under the panel
  Frame,        // the first frame is presented (on Linux drawn on the processor, before the device is up)
};

// Notes that `phase` has ended now; reports it when reports are wanted.
void Reached(TPhase phase);

// The system's side (StartupPhases.cpp in each backend's folder). Reached() keeps the
// table of phases, reports each once and writes its line; the backend says whether
// anyone listens, where a line goes, and what else a phase's end sets off.
namespace System {
// Whether a report would be seen: Qt's category is on; a debugger listens.
bool ReportsWanted();
// Writes one report, `line` without the "pryn.startup: " that the system adds.
void Report(const char* line);
// Called once when `phase` has ended, whether reported or not.
void PhaseEnded(TPhase phase);
}  // namespace System

}  // namespace Startup
