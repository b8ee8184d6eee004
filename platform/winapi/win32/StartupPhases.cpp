// Start-up phases, Windows's side: a line for the debugger's output when a debugger
// listens, as Windows programs trace (a debugger, or a viewer of debug output, shows it).
#include "StartupPhases.h"

#include <windows.h>

#include <cstdio>

namespace Startup::System {

bool ReportsWanted() { return IsDebuggerPresent(); }

void Report(const char* line) {
  char text[192];
  std::snprintf(text, sizeof text, "pryn.startup: %s\n", line);
  OutputDebugStringA(text);
}

void PhaseEnded(TPhase) {}

}  // namespace Startup::System
