#include "PanStrip.h"

#include <stdexcept>

#include "ProgramHarness.h"

namespace {

constexpr int kStripHeight = 4;  // rows; a few, so one odd row cannot decide
constexpr int kMargin = 8;       // client pixels kept clear of the panel's edges

// Whether the strip shows something different at picture offset (-step, 0) than at
// (-(step - 1), 0), for every step.
bool ChangesAtEveryStep(const ReferencePicture& picture, const PanStrip& strip, int steps) {
  for (int step = 1; step <= steps; ++step) {
    bool changed = false;
    for (int y = strip.y; y < strip.y + strip.height && !changed; ++y)
      for (int x = strip.x; x < strip.x + strip.width && !changed; ++x)
        changed = picture.At(x + step, y) != picture.At(x + step - 1, y);
    if (!changed) return false;
  }
  return true;
}

}  // namespace

PanStrip ChoosePanStrip(const ReferencePicture& picture, int steps, int panelWidth, int maxY) {
  const int width = panelWidth - 2 * kMargin;
  if (width <= 0 || width + kMargin + steps >= picture.Width())
    throw std::runtime_error("the panel is too narrow or the pan too long for the picture");
  for (int y = kMargin; y + kStripHeight <= maxY; y += kStripHeight) {
    const PanStrip strip{kMargin, y, width, kStripHeight};
    if (ChangesAtEveryStep(picture, strip, steps)) return strip;
  }
  throw std::runtime_error("no strip of the panel changes at every pan step; is the picture flat?");
}
