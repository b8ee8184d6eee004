// The table of drags the end-to-end tests make at every scale, on X11 and on Wayland:
// whole, odd and one-pixel steps, each button, out past the panel's top-left corner.
#pragma once

#include <utility>
#include <vector>

// A drag: the button, where it goes down (panel position, device pixels) and where the
// pointer goes in turn, device pixels from there; the button comes up at the last of
// them.
struct StepDrag {
  const char* name;
  unsigned button;
  int x, y;
  std::vector<std::pair<int, int>> path;
};

inline const StepDrag kStepDrags[] = {
    {"WholeSteps", 1, 100, 100, {{20, -10}, {40, -20}}},
    // Odd steps: at scale 2 each odd position is half a logical pixel (as weston hands
    // it on), which Qt's own widget positions round away.
    {"OddSteps", 2, 301, 203, {{17, 9}, {33, -25}}},
    // One device pixel at a time: at the fractional scales each position between is a
    // fraction of a unit.
    {"OnePixelSteps", 3, 401, 301, {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {7, 3}}},
    // Out past the panel's top-left corner, left of and above the window, where the
    // positions are negative, and released there.
    {"PastTheEdge", 1, 5, 7, {{-4, -5}, {-12, -16}, {-17, -19}}},
    {"BackFromPastTheEdge", 3, 3, 2, {{-9, -7}, {-4, -3}, {21, 13}}},
};
