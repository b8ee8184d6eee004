#include "PanStrip.h"

#include <stdexcept>

#include "ProgramHarness.h"

namespace {

constexpr int kStripHeight = 4;  // rows; a few, so one odd row cannot decide
constexpr int kMargin = 8;       // client pixels kept clear of the panel's edges

// Whether the strip shows something different at picture offset (baseX - step, baseY)
// than at (baseX - step + 1, baseY), for every step.
bool ChangesAtEveryStep(const ReferencePicture& picture, const PanStrip& strip, int steps, int baseX, int baseY) {
  for (int step = 1; step <= steps; ++step) {
    bool changed = false;
    for (int y = strip.y - baseY; y < strip.y - baseY + strip.height && !changed; ++y)
      for (int x = strip.x - baseX; x < strip.x - baseX + strip.width && !changed; ++x)
        changed = picture.At(x + step, y) != picture.At(x + step - 1, y);
    if (!changed) return false;
  }
  return true;
}

}  // namespace

PanStrip ChoosePanStrip(const ReferencePicture& picture, int steps, int panelWidth, int maxY, int baseX, int baseY) {
  const int width = panelWidth - 2 * kMargin;
  if (width <= 0 || width + kMargin - baseX + steps >= picture.Width() || baseX > 0 || baseY > 0)
    throw std::runtime_error("the panel is too narrow or the pan too long for the picture");
  for (int y = kMargin; y + kStripHeight <= maxY; y += kStripHeight) {
    const PanStrip strip{kMargin, y, width, kStripHeight};
    if (ChangesAtEveryStep(picture, strip, steps, baseX, baseY)) return strip;
  }
  throw std::runtime_error("no strip of the panel changes at every pan step; is the picture flat?");
}
