// The threads the session starts itself (ProcessThreads.h).
#include "ProcessThreads.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <QFontDatabase>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace Native {

namespace {

// The font set-up thread, started once, and whether Qt's application object exists
// for it to fill the font database with.
struct TFontSetUp {
  std::mutex lock;
  std::condition_variable_any changed;
  bool configurationRead = false;  // guarded by lock
  bool application = false;        // guarded by lock
  std::jthread thread;
  bool started = false;  // GUI thread only
};

TFontSetUp& FontSetUp() {
  static TFontSetUp setUp;
  return setUp;
}

void SetUpFonts(const std::stop_token& stop, bool loadX11Platform) {
  // The library of Qt's X11 platform plugin and the X libraries it needs, a dozen and
  // more, loaded while Qt's start reads the plugins' descriptions; Qt's own loading of the
  // plugin then finds them loaded. It stays loaded, as Qt's would.
  if (loadX11Platform) dlopen("libQt6XcbQpa.so.6", RTLD_NOW | RTLD_LOCAL);
  // The font configuration (fonts.conf, the files it includes, the caches of every
  // font folder): the most of what the font database costs, and it needs no Qt. Qt's
  // own start meanwhile loads its platform plugin and connects to the display.
  FcInit();
  TFontSetUp& setUp = FontSetUp();
  {
    std::unique_lock lock(setUp.lock);
    setUp.configurationRead = true;
    setUp.changed.notify_all();
    if (!setUp.changed.wait(lock, stop, [&setUp] { return setUp.application; })) return;
  }
  // Qt lists the fonts from the configuration read above. Its database guards itself:
  // the form's first text measurement waits for this rather than doing it again.
  QFontDatabase::families();
}

}  // namespace

void StartFontSetUp(bool loadX11Platform) {
  TFontSetUp& setUp = FontSetUp();
  if (std::exchange(setUp.started, true)) return;
  setUp.thread = std::jthread(SetUpFonts, loadX11Platform);
}

void ReadFontsAhead() {
  StartFontSetUp(false);  // Qt has loaded its platform plugin by now
  TFontSetUp& setUp = FontSetUp();
  std::unique_lock lock(setUp.lock);
  setUp.application = true;
  setUp.changed.notify_all();
  // Qt reads the configuration itself should it find none read: a text measurement
  // from here on must find the thread's. Usually it has been read by now.
  if (setUp.thread.joinable()) setUp.changed.wait(lock, [&setUp] { return setUp.configurationRead; });
}

void JoinFontSetUp() {
  TFontSetUp& setUp = FontSetUp();
  if (!setUp.thread.joinable()) return;
  setUp.thread.request_stop();  // one still waiting for an application object that never came
  setUp.thread.join();
}

}  // namespace Native
