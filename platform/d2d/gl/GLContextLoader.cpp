#include "GLContextLoader.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NativeWindow.h"

namespace {

struct TLoader {
  int start = 0;  // which start the state below belongs to
  std::thread thread;
  std::atomic<bool> done{false};
  bool taken = false;
  GLDevice::TParts parts;  // written by the thread until done
  bool made = false;
  std::vector<std::function<void()>> whenDone;  // GUI thread only
};

// Made once and never destroyed: a context must not go after Qt's application
// object, which lives until the process ends.
TLoader* g_loader = nullptr;
bool g_enabled = false;

void Make(TLoader* loader, int start, const QSurfaceFormat& surfaceFormat, bool programHere, QThread* gui) {
  std::string error;
  GLDevice::TParts parts;
  if (GLDevice::MakeContext(surfaceFormat, &parts, &error)) {
    const bool programMade = programHere && GLDevice::MakeProgram(&parts, &error);
    parts.context->doneCurrent();
    if (!programMade) {
      // The GUI thread makes them (and tells why should that fail).
      parts.program.reset();
      parts.offscreen.reset();
    }
    // The context's share group goes with it: Qt deletes the group, once its last
    // context is gone, from the event loop of the thread it belongs to.
    parts.context->shareGroup()->moveToThread(gui);
    parts.context->moveToThread(gui);
    if (parts.offscreen) parts.offscreen->moveToThread(gui);
    loader->parts = std::move(parts);
    loader->made = true;
  }
  loader->done.store(true, std::memory_order_release);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [loader, start] {
        if (loader->start == start)
          for (auto& work : std::exchange(loader->whenDone, {})) work();
      },
      Qt::QueuedConnection);
}

}  // namespace

namespace GLContextLoader {

void Enable() { g_enabled = true; }

void Start() {
  if (!g_enabled || Waiting() || !QCoreApplication::instance()) return;
  const QString platform = QGuiApplication::platformName();
  const bool x11 = platform == QLatin1String("xcb");
  if (!x11 && !platform.startsWith(QLatin1String("wayland"))) return;
  const QSurfaceFormat format = Native::GpuSurfaceFormat();
  // Once the last context was taken (or none could be made), another start makes
  // another; a call from the last start still queued to the event loop does nothing.
  Finish();
  if (!g_loader) g_loader = new TLoader;
  TLoader& loader = *g_loader;
  ++loader.start;
  loader.done = false;
  loader.taken = false;
  loader.made = false;
  loader.parts = {};
  loader.whenDone.clear();
  loader.thread = std::thread(Make, g_loader, loader.start, format, x11, QThread::currentThread());
}

bool Waiting() {
  // `made` is written before `done`, and read here only once `done` is seen.
  return g_loader && !g_loader->taken && !(Done() && !g_loader->made);
}

bool Done() { return g_loader && g_loader->done.load(std::memory_order_acquire); }

void WhenDone(std::function<void()> work) {
  if (!g_loader) return;
  if (Done() && g_loader->whenDone.empty())
    work();
  else
    g_loader->whenDone.push_back(std::move(work));
}

bool Take(GLDevice::TParts* parts) {
  if (!g_loader || g_loader->taken) return false;
  g_loader->taken = true;
  if (g_loader->thread.joinable()) g_loader->thread.join();
  if (!g_loader->made) return false;
  *parts = std::move(g_loader->parts);
  return true;
}

void Finish() {
  if (g_loader && g_loader->thread.joinable()) g_loader->thread.join();
}

}  // namespace GLContextLoader
