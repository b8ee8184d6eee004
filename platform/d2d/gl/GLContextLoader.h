// Inside the stand-in only: the first OpenGL context, made on a second thread while
// the program starts.
//
// Loading the GL driver (on a software rasteriser LLVM too), matching its framebuffer
// configurations, making a context and compiling the drawing program take longer than
// the program's whole way to its first frame, and none of it needs a window, nor does
// that frame (it is drawn on the processor). Start() has that work done on a thread of
// its own, for the format every GPU surface asks for, once the first frame is on
// screen (Native::AfterFirstFrame): started earlier, the driver's loading takes the
// processor from the form and the first frame on a machine of two cores. It starts at
// once at a fractional pixel ratio, where the first frame waits for the device, and
// when the context is taken before. The first render target's device takes what it
// made (GLDevice::Connect) and has its frames drawn on the processor until then
// (GLRenderTarget.cpp).
//
// On X11 the thread also makes the context current on an offscreen surface, which Qt
// makes there without a window (a pbuffer), compiles the program and reads the
// device's limits; on Wayland the GUI thread does that part when it takes the context.
// What the thread made belongs to the GUI thread from then on; it never draws. On
// other platforms the first render target makes its context itself. The thread is in
// the process's one list of threads (ProcessThreads.h).
//
// A test holds the device back by naming a file in PRYN_TEST_HOLD_DEVICE: the thread
// makes the context only once that file exists, so the frames stay the processor's
// until the test says (at whole pixel ratios; anything that needs the device waits).
#pragma once

#include <functional>

#include "GLDevice.h"

namespace GLContextLoader {

// Lets Start start the thread. Only for a process that calls Finish before it ends:
// the thread uses Qt and the driver, whose globals the exit takes down, and a process
// that exits while the thread is at work may crash on its way out.
void Enable();

// Has the context made, on X11 and Wayland, once enabled, from the first frame on (see
// above); otherwise, and while a context is to be made, being made or waiting to be
// taken, does nothing. Needs Qt's application object.
void Start();

// Whether a context is to be made, being made or waits to be taken (not when the
// thread could make none, nor once Finish gave up one not yet begun).
bool Waiting();

// Whether the thread has finished, so that Take does not wait.
bool Done();

// Runs `work` on the GUI thread once the thread has finished: from the event loop, or
// at once when it has finished already. Nothing runs when nothing was started.
void WhenDone(std::function<void()> work);

// Takes what the thread made, starting it now if it has not started and waiting for it
// to finish. False when nothing was started, nothing could be made, or it was taken
// before; the caller then makes its own context (and learns why it fails, if it does).
bool Take(GLDevice::TParts* parts);

// Waits for the thread to finish, if it was started; one not started yet is given up
// (the work waiting for it runs, and Take finds nothing). Before the window system's GL
// set-up on the GUI thread, and for the end of the process.
void Finish();

}  // namespace GLContextLoader
