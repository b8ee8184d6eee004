// The picture on a compositor's output, for the end-to-end tests that read the output
// back as screenshots (WaylandTest.cpp, KWinTest.cpp): where the picture's top-left
// corner shows, and shots taken again until the panel shows what is expected.
//
// Implements: finding the picture's corner in a shot, waiting until a shot matches, and
// the failure message of a panel that never showed the picture.
// Leaves out: taking the shots and driving the pointer (each compositor's harness does).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ProgramHarness.h"
#include "ReferencePicture.h"
#include "Weston.h"  // OutputShot

// A place in a shot, device pixels of the output; (-1, -1) for none.
struct Spot {
  int x = -1;
  int y = -1;
};

// Where picture pixel (0, 0) shows in the shot, each picture pixel `m` x `m` pixels of
// the shot: the only place its top-left 16 x 16 pixels appear, as no two parts of the
// picture look alike. (-1, -1) when nowhere.
Spot FindPictureCorner(const OutputShot& shot, const ReferencePicture& picture, int m = 1);

// Calls `differences`, which takes a new shot and counts its pixels that differ from
// what is expected (negative: it cannot tell yet), every `pauseMs` until it answers 0
// or `timeoutMs` pass; its last answer.
int WaitUntilExact(const std::function<int()>& differences, int timeoutMs, int pauseMs = 50);

// The failure of a wait for the panel at `panel` to show the picture exactly at `scale`:
// saves the last shot as the PNG file `png` and says what was seen last (`first`, the
// first differing pixel) and what the program said.
::testing::AssertionResult PanelNotShown(const OutputShot& last, Spot panel, double scale, const std::string& first,
                                         RunningProgram& program, const std::string& png);
