// Inside the Linux backend only: the process's Qt application object, made once, and
// the command line it is made with.
//
// Implements: the application object's start with the chain of Qt message handlers
// that start needs: when Qt can open no display, one line ("Could not open a display:
// ...") and exit code 0; when the connection breaks while Qt sets it up, Qt's line and
// exit code 1 (DisplayConnection.h); otherwise what Qt said on the way is said as usual.
// Leaves out: the forms library's part of the application (TApplication): its title,
// its event loop, its error box.
#pragma once

namespace Native {

// Makes sure the process has its Qt application object (one, for the whole run),
// named after the program's desktop entry. When Qt can open no display (none is set,
// or none answers), the process ends at once with one line on standard error and exit
// code 0, as after the program's other start-up errors: no error box can be shown.
void EnsureApplication();

// The command line the Qt application object is made with, so that Qt's standard
// options (-platform, -display, ...) work; the process entry hands it over before
// anything else runs. Without it the application object gets the program's name only.
void SetCommandLine(int argc, char** argv);

}  // namespace Native
