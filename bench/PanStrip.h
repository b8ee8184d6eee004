// Where the benchmark looks for each pan step's frame: a thin strip of the image panel
// whose content differs between every two neighbouring pan offsets, so a frame that
// has not moved yet can never pass for one that has.
//
// Implements: choosing such a strip from the picture itself.
// Leaves out: vertical pans; the benchmark pans to the left only.
#pragma once

class ReferencePicture;

// A rectangle in the panel's client pixels.
struct PanStrip {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A strip within the top `maxY` rows of the panel whose content changes at each of the
// offsets (baseX, baseY), (baseX - 1, baseY), ... (baseX - steps, baseY) of the
// picture. Throws std::runtime_error when no row band there qualifies.
PanStrip ChoosePanStrip(const ReferencePicture& picture, int steps, int panelWidth, int maxY, int baseX = 0,
                        int baseY = 0);
