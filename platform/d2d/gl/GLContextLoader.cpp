#include "GLContextLoader.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "AfterFirstFrame.h"
#include "DisplayConnection.h"
#include "ProgramPages.h"
#include "QtWindows.h"

namespace {

struct TLoader {
  int start = 0;          // which start the state below belongs to
  bool launched = false;  // whether the thread was started (or could not be)
  std::thread thread;
  std::atomic<bool> done{false};
  bool taken = false;
  GLDevice::TParts parts;  // written by the thread until done
  bool made = false;
  std::vector<std::function<void()>> whenDone;  // GUI thread only
};

// The loader of the process, on the GUI thread. Its state is made at the first start,
// once, and never destroyed: a context must not go after Qt's application object,
// which lives until the process ends.
struct TLoading {
  TLoader* loader = nullptr;  // null until the first start
  bool enabled = false;       // Enable was called
};

TLoading& Loading() {
  static TLoading loading;
  return loading;
}

// Tests hold the graphics device back with PRYN_TEST_HOLD_DEVICE naming a file: the
// context is made only once that file exists, so the frames are the processor's (and
// the device takes over) exactly when the test says. Empty when not held.
std::string HeldUntil() {
  const char* file = std::getenv("PRYN_TEST_HOLD_DEVICE");
  return file ? file : "";
}

// Runs the work waiting for `start` of the loader from the event loop, unless another
// start has begun by then.
void PostWhenDone(TLoader* loader, int start) {
  if (!QCoreApplication::instance()) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [loader, start] {
        if (loader->start == start)
          for (auto& work : std::exchange(loader->whenDone, {})) work();
      },
      Qt::QueuedConnection);
}

// On the start-up thread. `parts` brings the offscreen surface's object when the
// program is to be made here; whatever happens, everything made goes back to the GUI
// thread in `loader->parts`, which deletes what it does not use: a QOffscreenSurface
// is made and deleted on the GUI thread, as Qt asks. Its platform surface is created
// here, which Qt allows only where it is no window: on X11, Qt's GLX integration backs
// it with a pbuffer; it falls back to a hidden window only for two drivers of the past
// (ATI's fglrx and Chromium's GLX forwarding), which Debian no longer ships.
// `user` tells a lost display connection that this thread may be in the GL driver, so
// that the process then ends without running its exit handlers, and ends it too should
// the driver fault on the broken connection (DisplayConnection.h).
void Make(TLoader* loader, int start, const QSurfaceFormat& surfaceFormat, GLDevice::TParts parts, QThread* gui,
          std::unique_ptr<Native::TDisplayUser> user, const std::string& heldUntil) {
  while (!heldUntil.empty() && access(heldUntil.c_str(), F_OK) != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::string error;
  std::optional<Native::THeldStandardError> driverSays(std::in_place);
  if (GLDevice::MakeContext(surfaceFormat, &parts, &error)) {
    const bool programHere = parts.offscreen != nullptr;
    const bool programMade = programHere && GLDevice::MakeProgram(&parts, &error);
    parts.context->doneCurrent();
    // Otherwise the GUI thread makes the program (and tells why should that fail).
    if (!programMade) parts.program.reset();
    // The shader compiler's code (LLVM's, tens of MiB, on a software rasteriser) is
    // not wanted again until the device draws its first frames in a surface, long
    // after the picture's tiles went up: it goes back now and returns from the page
    // cache then, so the process never holds it beside all the tiles.
    if (programMade) ReturnLibraryCode("libLLVM");
    // The context's share group goes with it: Qt deletes the group, once its last
    // context is gone, from the event loop of the thread it belongs to.
    parts.context->shareGroup()->moveToThread(gui);
    parts.context->moveToThread(gui);
    loader->made = true;
  }
  driverSays.reset();
  loader->parts = std::move(parts);
  user.reset();
  loader->done.store(true, std::memory_order_release);
  PostWhenDone(loader, start);
}

// Starts the thread of `start`, unless it was started, taken or given up already, or
// another start has begun.
void Launch(int start) {
  TLoader* loader = Loading().loader;
  if (!loader || loader->start != start || loader->launched || loader->taken) return;
  loader->launched = true;
  const QSurfaceFormat format = Native::GpuSurfaceFormat();
  GLDevice::TParts parts;
  // On X11 the thread also makes the program, on an offscreen surface whose object is
  // made here.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) parts.offscreen = std::make_unique<QOffscreenSurface>();
  try {
    loader->thread = std::thread(Make, loader, loader->start, format, std::move(parts), QThread::currentThread(),
                                 std::make_unique<Native::TDisplayUser>(), HeldUntil());
  } catch (const std::system_error&) {
    // No thread to be had: the first render target makes its context itself, as on
    // other platforms.
    loader->done = true;
    PostWhenDone(loader, start);
  }
}

}  // namespace

namespace GLContextLoader {

void Enable() { Loading().enabled = true; }

void Start() {
  if (!Loading().enabled || Waiting() || !QCoreApplication::instance()) return;
  const QString platform = QGuiApplication::platformName();
  const bool x11 = platform == QLatin1String("xcb");
  if (!x11 && !platform.startsWith(QLatin1String("wayland"))) return;
  // Once the last context was taken (or none could be made), another start makes
  // another; a call from the last start still queued to the event loop does nothing.
  Finish();
  if (!Loading().loader) Loading().loader = new TLoader;
  TLoader& loader = *Loading().loader;
  ++loader.start;
  loader.launched = false;
  loader.done = false;
  loader.taken = false;
  loader.made = false;
  loader.parts = {};
  loader.whenDone.clear();
  // The driver's loading would take processor time from the first frame (on two cores
  // it does): the thread starts once that frame is on screen, or at once when the
  // context is wanted before (Take). At a fractional pixel ratio the first frame waits
  // for the device (GLRenderTarget.cpp), so the thread starts now.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  if (ratio != std::floor(ratio)) {
    Launch(loader.start);
    return;
  }
  Native::AfterFirstFrame([start = loader.start] { Launch(start); });
}

bool Waiting() {
  // `made` is written before `done`, and read here only once `done` is seen.
  const TLoader* loader = Loading().loader;
  return loader && !loader->taken && !(Done() && !loader->made);
}

bool Done() {
  const TLoader* loader = Loading().loader;
  return loader && loader->done.load(std::memory_order_acquire);
}

void WhenDone(std::function<void()> work) {
  TLoader* loader = Loading().loader;
  if (!loader) return;
  if (Done() && loader->whenDone.empty())
    work();
  else
    loader->whenDone.push_back(std::move(work));
}

bool Take(GLDevice::TParts* parts) {
  TLoader* loader = Loading().loader;
  if (!loader || loader->taken) return false;
  Launch(loader->start);
  loader->taken = true;
  if (loader->thread.joinable()) loader->thread.join();
  if (!loader->made) {
    loader->parts = {};
    return false;
  }
  *parts = std::move(loader->parts);
  return true;
}

void Finish() {
  TLoader* loader = Loading().loader;
  if (!loader) return;
  if (!loader->launched && !loader->taken && !loader->done) {
    // Not started yet: given up, and the work waiting for it runs, finding nothing made.
    loader->launched = true;
    loader->done = true;
    PostWhenDone(loader, loader->start);
  }
  if (loader->thread.joinable()) loader->thread.join();
}

}  // namespace GLContextLoader
