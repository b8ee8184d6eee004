// The process entry the C runtime provides on the original platform: it calls the
// program's WinMain and makes its result the exit code. In a library of its own, so
// only the program links it (test programs bring their own main).
#include "Resources.h"
#include "StartupPhases.h"
#include "Windows.h"

int main(int, char**) {
  Startup::Reached(Startup::TPhase::Main);
  static char commandLine[] = "";
  return WinMain(HInstance, nullptr, commandLine, 10 /* SW_SHOWDEFAULT */);
}
