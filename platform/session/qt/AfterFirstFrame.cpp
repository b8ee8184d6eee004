#include "AfterFirstFrame.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

// Work waiting for the first frame, and whether that frame has been presented; GUI
// thread only.
struct TFirstFrame {
  std::vector<std::function<void()>> waiting;
  bool presented = false;
};

TFirstFrame& FirstFrame() {
  static TFirstFrame frame;
  return frame;
}

void RunAfterFirstFrame() {
  std::vector<std::function<void()>> work;
  work.swap(FirstFrame().waiting);
  for (auto& w : work) w();
}

}  // namespace

namespace Native {

void AfterFirstFrame(std::function<void()> work) {
  FirstFrame().waiting.push_back(std::move(work));
  QTimer::singleShot(FirstFrame().presented ? 0 : kLatestFrameWaitMs, QCoreApplication::instance(), RunAfterFirstFrame);
}

void FirstFramePresented() {
  FirstFrame().presented = true;
  if (!FirstFrame().waiting.empty() && QCoreApplication::instance())
    QTimer::singleShot(0, QCoreApplication::instance(), RunAfterFirstFrame);
}

}  // namespace Native
