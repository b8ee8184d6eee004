#include "AfterFirstFrame.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

// Work waiting for the first frame, and whether that frame has been presented.
std::vector<std::function<void()>> g_afterFirstFrame;
bool g_framePresented = false;

void RunAfterFirstFrame() {
  std::vector<std::function<void()>> work;
  work.swap(g_afterFirstFrame);
  for (auto& w : work) w();
}

}  // namespace

namespace Native {

void AfterFirstFrame(std::function<void()> work) {
  g_afterFirstFrame.push_back(std::move(work));
  QTimer::singleShot(g_framePresented ? 0 : kLatestFrameWaitMs, QCoreApplication::instance(), RunAfterFirstFrame);
}

void FirstFramePresented() {
  g_framePresented = true;
  if (!g_afterFirstFrame.empty() && QCoreApplication::instance())
    QTimer::singleShot(0, QCoreApplication::instance(), RunAfterFirstFrame);
}

}  // namespace Native
