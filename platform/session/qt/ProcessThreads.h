// Inside the Linux backend only: the threads of the process, in one list, with who
// starts and who joins each.
//
//   GUI thread       the process's main thread: main (entry/qt/EntryPoint.cpp), Qt's
//                    application object (Application.h) and its event loop. Every
//                    other part of the platform runs here unless this list says so.
//                    Ends the process.
//   GL context       makes the first OpenGL context (and, on X11, its program) while the
//                    window comes up (d2d/gl/GLContextLoader.cpp), a std::thread.
//                    Started by GLContextLoader::Start, from the application object's
//                    start (TApplication::InitializeSystem) once the process entry
//                    enabled it; joined by GLContextLoader::Take (the first render
//                    target's device), or by GLContextLoader::Finish (before a next
//                    start, and by the process entry before main returns).
//   Font set-up      reads the font configuration (FcInit) while the form is made, so
//                    that Qt's first text measurement finds it ready
//                    (ReadFontConfigurationAhead below), a std::jthread. Started once,
//                    from the application object's start; joined when the process
//                    exits, by its destructor.
//   Display watch    ends the process should the X11 connection break while a thread
//                    other than the GUI thread uses the display (DisplayConnection.cpp),
//                    detached. Started by the first TDisplayUser (the GL context
//                    thread's); ends itself once no such thread uses the display, and is
//                    never joined: it may end the process with _exit.
//
// Leaves out: the threads of Qt (its X11 event reader) and of the GL driver (Mesa's
// rasteriser), which are theirs to start and join.
#pragma once

namespace Native {

// Starts the font set-up thread above, once; later calls do nothing. Needs nothing of
// Qt.
void ReadFontConfigurationAhead();

}  // namespace Native
