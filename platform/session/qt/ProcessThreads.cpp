// The threads the session starts itself (ProcessThreads.h).
#include "ProcessThreads.h"

#include <QFontDatabase>
#include <QStringList>

#include <thread>
#include <utility>

namespace Native {

namespace {

// The font set-up thread, started once.
struct TFontSetUp {
  std::jthread thread;
  bool started = false;
};

TFontSetUp& FontSetUp() {
  static TFontSetUp setUp;
  return setUp;
}

}  // namespace

void ReadFontsAhead() {
  TFontSetUp& setUp = FontSetUp();
  if (std::exchange(setUp.started, true)) return;
  setUp.thread = std::jthread([] { QFontDatabase::families(); });
}

void JoinFontSetUp() {
  TFontSetUp& setUp = FontSetUp();
  if (setUp.thread.joinable()) setUp.thread.join();
}

}  // namespace Native
