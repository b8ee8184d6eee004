// Start-up phases on Windows: a line for the debugger's output when a debugger listens,
// as Windows programs trace (a debugger, or a viewer of debug output, shows it).
#include "StartupPhases.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <iterator>

namespace {

// In the order of Startup::TPhase.
constexpr const char* kPhases[] = {"main", "application", "form", "shown", "device", "tiles", "frame"};

}  // namespace

namespace Startup {

void Reached(TPhase phase) {
  static bool reported[std::size(kPhases)] = {};
  const auto index = static_cast<std::size_t>(phase);
  if (index >= std::size(kPhases) || reported[index]) return;
  reported[index] = true;
  if (!IsDebuggerPresent()) return;
  const double now =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  char line[96];
  std::snprintf(line, sizeof line, "pryn.startup: %s (monotonic %.3f ms)\n", kPhases[index], now);
  OutputDebugStringA(line);
}

}  // namespace Startup
