// Inside the Linux backend only: work that start-up needs but the first frame does not,
// held back until that frame is on screen.
//
// Implements: AfterFirstFrame, and the note that the first frame was presented, which
// the start-up phases give.
// Leaves out: ordering between pieces of work beyond the order they were handed in.
#pragma once

#include <functional>

namespace Native {

// Runs `work` from the event loop once the first frame has been presented, or once
// kLatestFrameWaitMs have passed without one (a window that never shows a frame still
// gets it done). Needs Qt's application object.
void AfterFirstFrame(std::function<void()> work);
constexpr int kLatestFrameWaitMs = 1000;

// Notes that the first frame has been presented: the work waiting for it runs from the
// event loop, so that the frame's presenting returns first.
void FirstFramePresented();

}  // namespace Native
