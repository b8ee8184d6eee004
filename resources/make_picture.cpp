// Draws the picture the program shows and writes it as a 24-bit BMP file.
//
// Usage: pryn_make_picture <output.bmp>
//
// The picture is 5435 x 3624 pixels: the hue runs across x, the lightness down y, and a
// grid with written coordinates lies over it, so that no two regions look alike and a
// shift of one pixel anywhere shows. Its bytes depend on nothing but this file.
// Rows are produced one at a time in file order (bottom row first) with integer loops
// the compiler vectorises, so the work is dominated by writing 59 MB.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kWidth = 5435;
constexpr int kHeight = 3624;
constexpr int kRowBytes = (kWidth * 3 + 3) / 4 * 4;  // 16,308: rows are padded to 4 bytes
constexpr int kPixelOffset = 54;
constexpr std::uint32_t kImageBytes = static_cast<std::uint32_t>(kRowBytes) * kHeight;
constexpr std::uint32_t kFileBytes = kPixelOffset + kImageBytes;
static_assert(kRowBytes == 16308 && kImageBytes == 59100192u && kFileBytes == 59100246u);

constexpr int kGrid = 100;        // picture pixels between thin grid lines
constexpr int kStrongGrid = 500;  // picture pixels between strong grid lines
constexpr int kDot = 10;          // picture pixels between the faint dots of the fine lattice

// Digits and the comma in a 3 x 5 cell; bit 2 is the left column.
constexpr std::array<std::array<std::uint8_t, 5>, 11> kGlyphs = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 3, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 2, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
    {0, 0, 0, 2, 4},
}};
constexpr int kGlyphScale = 2;                  // each font dot is 2 x 2 picture pixels
constexpr int kGlyphAdvance = 4 * kGlyphScale;  // picture pixels from one character to the next
constexpr int kLabelInset = 5;                  // picture pixels from the crossing to the label

// One label: the coordinates of a grid crossing, written below and right of it.
struct Label {
  int left;
  std::string text;
};

void PutLE(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::array<std::uint8_t, kPixelOffset> FileHeader() {
  std::array<std::uint8_t, kPixelOffset> h{};
  h[0] = 'B';
  h[1] = 'M';
  PutLE(&h[2], kFileBytes, 4);
  PutLE(&h[10], kPixelOffset, 4);
  PutLE(&h[14], 40, 4);
  PutLE(&h[18], kWidth, 4);
  PutLE(&h[22], kHeight, 4);
  PutLE(&h[26], 1, 2);
  PutLE(&h[28], 24, 2);
  PutLE(&h[30], 0, 4);
  PutLE(&h[34], kImageBytes, 4);
  PutLE(&h[38], 2835, 4);
  PutLE(&h[42], 2835, 4);
  return h;
}

// The fully saturated colour of each column, blue/green/red, hue 0 to 300 degrees so
// that the left and right edges differ.
std::vector<std::uint16_t> ColumnHues() {
  std::vector<std::uint16_t> bgr(std::size_t{3} * kWidth);
  for (int x = 0; x < kWidth; ++x) {
    const double h = 300.0 * x / (kWidth - 1) / 60.0;  // sextant of the colour wheel
    const double f = h - std::floor(h);
    const double rise = 255.0 * f;
    const double fall = 255.0 * (1.0 - f);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
      case 0:
        r = 255;
        g = rise;
        break;
      case 1:
        r = fall;
        g = 255;
        break;
      case 2:
        g = 255;
        b = rise;
        break;
      case 3:
        g = fall;
        b = 255;
        break;
      default:
        r = rise;
        b = 255;
        break;
    }
    // Soften the saturation a little: pure hues are harsh at full size.
    constexpr double kSaturation = 0.7;
    auto soften = [](double c) { return static_cast<std::uint16_t>(std::lround(128.0 + (c - 128.0) * kSaturation)); };
    bgr[3 * x + 0] = soften(b);
    bgr[3 * x + 1] = soften(g);
    bgr[3 * x + 2] = soften(r);
  }
  return bgr;
}

// Lightness of row y (0 = top), from light at the top to dark at the bottom.
double RowLightness(int y) { return 0.82 - 0.52 * y / (kHeight - 1); }

// The labels whose text crosses row y (0 = top), and the font row shown in it.
int LabelFontRow(int y) {
  const int inCell = y % kGrid - kLabelInset;
  if (inCell < 0 || inCell >= 5 * kGlyphScale) return -1;
  return inCell / kGlyphScale;
}

std::vector<Label> LabelsOfCellRow(int cellTop) {
  std::vector<Label> labels;
  for (int x = 0; x < kWidth; x += kGrid) {
    labels.push_back({x + kLabelInset, std::to_string(x) + "," + std::to_string(cellTop)});
  }
  return labels;
}

// Scales the pixel at column x of `row` by factor/256 (darkening).
inline void Darken(std::uint8_t* row, int x, unsigned factor) {
  for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<std::uint8_t>(row[3 * x + c] * factor >> 8);
}

void DrawRow(int y, const std::vector<std::uint16_t>& hues, std::uint8_t* row) {
  // Mix the column hue towards black (dark rows) or white (light rows):
  // value = hue * mul + add, in 16.16 fixed point.
  const double l = RowLightness(y);
  const std::uint32_t mul = static_cast<std::uint32_t>(std::lround(65536.0 * std::min(2 * l, 2 - 2 * l)));
  const std::uint32_t add = static_cast<std::uint32_t>(std::lround(65536.0 * 255.0 * std::max(0.0, 2 * l - 1)));
  for (int i = 0; i < 3 * kWidth; ++i) row[i] = static_cast<std::uint8_t>((hues[i] * mul + add) >> 16);
  std::memset(row + std::ptrdiff_t{3} * kWidth, 0, kRowBytes - 3 * kWidth);

  if (y % kGrid == 0 || (y % kStrongGrid == 1)) {
    const unsigned factor = (y % kStrongGrid <= 1) ? 80 : 150;
    for (int x = 0; x < kWidth; ++x) Darken(row, x, factor);
  } else {
    for (int x = 0; x < kWidth; x += kGrid) Darken(row, x, x % kStrongGrid == 0 ? 80 : 150);
    for (int x = 1; x < kWidth; x += kStrongGrid) Darken(row, x, 80);
    if (y % kDot == 0) {
      for (int x = kDot; x < kWidth; x += kDot) {
        if (x % kGrid != 0) Darken(row, x, 200);
      }
    }
  }

  const int fontRow = LabelFontRow(y);
  if (fontRow < 0) return;
  // Dark text on light rows, light text on dark rows.
  const std::uint8_t ink = l > 0.5 ? 24 : 240;
  for (const Label& label : LabelsOfCellRow(y / kGrid * kGrid)) {
    int left = label.left;
    for (char ch : label.text) {
      const auto bits = kGlyphs[ch == ',' ? 10 : ch - '0'][fontRow];
      for (int dot = 0; dot < 3; ++dot) {
        if (!(bits & (4 >> dot))) continue;
        for (int s = 0; s < kGlyphScale; ++s) {
          const int x = left + dot * kGlyphScale + s;
          if (x < kWidth) std::memset(row + std::ptrdiff_t{3} * x, ink, 3);
        }
      }
      left += kGlyphAdvance;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.bmp>\n", argv[0]);
    return 2;
  }
  // Write beside the target and rename, so an interrupted run leaves no half picture.
  const std::string target = argv[1];
  const std::string partial = target + ".partial";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) {
    std::perror(partial.c_str());
    return 1;
  }
  const auto header = FileHeader();
  bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();

  const std::vector<std::uint16_t> hues = ColumnHues();
  constexpr int kRowsPerWrite = 64;
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kRowsPerWrite) * kRowBytes);
  // The file holds the bottom row first.
  for (int y = kHeight - 1; ok && y >= 0;) {
    int rows = 0;
    for (; rows < kRowsPerWrite && y >= 0; ++rows, --y)
      DrawRow(y, hues, chunk.data() + std::ptrdiff_t{rows} * kRowBytes);
    ok = std::fwrite(chunk.data(), kRowBytes, rows, out) == static_cast<std::size_t>(rows);
  }
  ok = (std::fclose(out) == 0) && ok;
  // std::filesystem's rename replaces a picture drawn before, on Windows too, where the
  // C library's rename refuses to.
  std::error_code renamed;
  if (ok) std::filesystem::rename(partial, target, renamed);
  if (!ok || renamed) {
    std::fprintf(stderr, "%s: %s\n", target.c_str(), renamed ? renamed.message().c_str() : "could not write");
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
