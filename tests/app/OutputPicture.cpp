/*
 * Searches a shot for the picture's corner by brute force and polls a caller's comparison until it
 * matches. Taking shots stays with the caller; PanelNotShown comes after a wait that gave up and
 * leaves the last shot behind as a PNG.
 */
#include "OutputPicture.h"

#include <chrono>

Spot FindPictureCorner(const OutputShot& shot, const ReferencePicture& picture, int m) {
  const int block = 16 * m;
  for (int y = 0; y + block <= shot.height; ++y)
    for (int x = 0; x + block <= shot.width; ++x) {
      // One pixel rules out most places before the whole block is compared.
      if (shot.At(x, y) != picture.At(0, 0)) continue;
      bool same = true;
      for (int by = 0; by < block && same; ++by)
        for (int bx = 0; bx < block && same; ++bx) same = shot.At(x + bx, y + by) == picture.At(bx / m, by / m);
      if (same) return {x, y};
    }
  return {};
}

int WaitUntilExact(const std::function<int()>& differences, int timeoutMs, int pauseMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Asked once before the clock is read, so a timeout of 0 still gives a real answer.
  int last = differences();
  while (last != 0 && std::chrono::steady_clock::now() < deadline) {
    SleepMs(pauseMs);
    last = differences();
  }
  return last;
}

::testing::AssertionResult PanelNotShown(const OutputShot& last, Spot panel, double scale, const std::string& first,
                                         RunningProgram& program, const std::string& png) {
  SavePng(last.pixels, last.width, last.height, png);
  if (panel.x < 0)
    return ::testing::AssertionFailure() << "the picture's top-left never showed at scale " << scale
                                         << "; the program said: " << program.StandardError();
  return ::testing::AssertionFailure() << "at scale " << scale << ": " << first;
}
