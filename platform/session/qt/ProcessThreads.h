// Inside the Linux backend only: the threads of the process, in one list, with who
// starts and who joins each.
//
//   GUI thread       the process's main thread: main (entry/qt/EntryPoint.cpp), Qt's
//                    application object (Application.h) and its event loop. Every
//                    other part of the platform runs here unless this list says so.
//                    Ends the process.
//   GL context       makes the first OpenGL context (and, on X11, its program) while the
//                    window comes up (d2d/gl/GLContextLoader.cpp), a std::thread.
//                    Asked for by GLContextLoader::Start, from the application object's
//                    start (TApplication::InitializeSystem) once the process entry
//                    enabled it, and started once the first frame is on screen (at
//                    once at a fractional pixel ratio, or when taken first); joined by
//                    GLContextLoader::Take (the first render target's device), or by
//                    GLContextLoader::Finish (before a next start, and by the process
//                    entry before main returns).
//   Font set-up      loads the library of Qt's X11 platform plugin where Qt will take
//                    it, and reads the font configuration (dozens of XML files and the
//                    font caches), while Qt's application object is made (its start
//                    meanwhile reads the plugins' descriptions); then fills Qt's font
//                    database (the list of fonts) while the form is made, so that Qt's
//                    first text measurement waits for it and reads nothing again: Qt's
//                    font database guards itself (ReadFontsAhead below), a std::jthread.
//                    Started once, just before the application object is made
//                    (StartFontSetUp); joined before the message loop (JoinFontSetUp),
//                    or at exit.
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

// Starts the font set-up thread above, once; later calls do nothing. It reads the font
// configuration at once and fills Qt's font database once ReadFontsAhead says that the
// application object is there; first, with `loadX11Platform`, it loads the library of
// Qt's X11 platform plugin, for an application object that will take that plugin.
// Called just before the application object is made, with the environment and the
// locale as they stay.
void StartFontSetUp(bool loadX11Platform);

// Starts the font set-up thread if it is not running yet, lets it fill Qt's font
// database, and waits until it has read the font configuration, so that Qt never reads
// it a second time. Needs Qt's application object.
void ReadFontsAhead();

// Waits for the font set-up thread, if one was started: by the message loop, so that it
// is not left running while Qt's globals go at the end of the process.
void JoinFontSetUp();

}  // namespace Native
