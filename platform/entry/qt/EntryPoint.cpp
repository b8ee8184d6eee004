// The process entry the C runtime provides on the original platform: it calls the
// program's WinMain and makes its result the exit code. In a library of its own, so
// only the program links it (test programs bring their own main).
#include "Application.h"
#include "GLContextLoader.h"
#include "Resources.h"
#include "StartupPhases.h"
#include "Windows.h"

int main(int argc, char** argv) {
  Startup::Reached(Startup::TPhase::Main);
  // Qt's own options (-platform, -display, ...) are read from here; the program's code
  // takes no command line.
  Native::SetCommandLine(argc, argv);
  static char commandLine[] = "";
  // The program's first GL context is made on a thread of its own while the window
  // comes up (the application object starts it), and waited for before the end.
  GLContextLoader::Enable();
  const int result = WinMain(HInstance, nullptr, commandLine, 10 /* SW_SHOWDEFAULT */);
  GLContextLoader::Finish();
  return result;
}
