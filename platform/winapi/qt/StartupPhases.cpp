// Start-up phases, Linux's side: reports go through Qt's logging category
// "pryn.startup", and the first frame sets off the work that waits for it.
#include "StartupPhases.h"

#include <QLoggingCategory>

#include "AfterFirstFrame.h"

namespace {

Q_LOGGING_CATEGORY(lcStartup, "pryn.startup", QtWarningMsg)

}  // namespace

namespace Startup::System {

bool ReportsWanted() { return lcStartup().isDebugEnabled(); }

void Report(const char* line) { qCDebug(lcStartup, "%s", line); }

void PhaseEnded(TPhase phase) {
  if (phase == TPhase::Frame) Native::FirstFramePresented();
}

}  // namespace Startup::System
