// Start-up phases on Linux: Qt's logging category, and the work that waits for the
// first frame.
#include "StartupPhases.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <iterator>
#include <utility>
#include <vector>

#include "NativeWindow.h"

namespace {

Q_LOGGING_CATEGORY(lcStartup, "pryn.startup", QtWarningMsg)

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

// Work waiting for the first frame, and whether that frame has been presented.
std::vector<std::function<void()>> g_afterFirstFrame;
bool g_framePresented = false;

void RunAfterFirstFrame() {
  std::vector<std::function<void()>> work;
  work.swap(g_afterFirstFrame);
  for (auto& w : work) w();
}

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
  if (phase == TPhase::Frame) {
    g_framePresented = true;
    // From the event loop, so that the frame's presenting returns first.
    if (!g_afterFirstFrame.empty() && QCoreApplication::instance())
      QTimer::singleShot(0, QCoreApplication::instance(), RunAfterFirstFrame);
  }
  if (!lcStartup().isDebugEnabled()) return;
  const TPhaseName& name = kPhases[index];
  if (mainMs >= 0)
    qCDebug(lcStartup, "%s: %s, %.1f ms after main (monotonic %.3f ms)", name.key, name.description, now - mainMs, now);
  else
    qCDebug(lcStartup, "%s: %s (monotonic %.3f ms)", name.key, name.description, now);
}

}  // namespace Startup

namespace Native {

void AfterFirstFrame(std::function<void()> work) {
  g_afterFirstFrame.push_back(std::move(work));
  QTimer::singleShot(g_framePresented ? 0 : kLatestFrameWaitMs, QCoreApplication::instance(), RunAfterFirstFrame);
}

}  // namespace Native
