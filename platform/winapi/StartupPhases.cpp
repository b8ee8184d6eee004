// Start-up phases, on both systems: the table of phases, each reported once, with the
// time since main. Where a report goes is the system's (Startup::System).
#include "StartupPhases.h"

#include <chrono>
#include <cstdio>
#include <iterator>

namespace {

struct TPhaseName {
  const char* key;          // one word, for programs that read the reports
  const char* description;  // for people
};

// In the order of Startup::TPhase.
constexpr TPhaseName kPhases[] = {
    {"main", "main reached"},
    {"application", "application object ready"},
    {"form", "form resource read, controls made"},
    {"shown", "window shown"},
    {"device", "OpenGL context and shaders ready"},
    {"tiles", "tiles under the panel up"},
    {"frame", "first frame presented"},
};

double MonotonicMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace Startup {

void Reached(TPhase phase) {
  static bool reported[std::size(kPhases)] = {};
  static double mainMs = -1;
  const auto index = static_cast<std::size_t>(phase);
  if (index >= std::size(kPhases) || reported[index]) return;
  reported[index] = true;
  const double now = MonotonicMs();
  if (phase == TPhase::Main) mainMs = now;
  System::PhaseEnded(phase);
  if (!System::ReportsWanted()) return;
  const TPhaseName& name = kPhases[index];
  char line[160];
  if (mainMs >= 0)
    std::snprintf(line, sizeof line, "%s: %s, %.1f ms after main (monotonic %.3f ms)", name.key, name.description,
                  now - mainMs, now);
  else
    std::snprintf(line, sizeof line, "%s: %s (monotonic %.3f ms)", name.key, name.description, now);
  System::Report(line);
}

}  // namespace Startup
