/*
 * Loads the picture embedded in the program's resources and counts the pixels where a window on
 * the screen differs from it. EmbeddedPicture decodes the bitmap once, and Shown reads the
 * expected colour of a client pixel from its rows. PictureDifferences copies the window's part of
 * the screen into a 32-bit bitmap and compares it with Shown pixel by pixel.
 */
#include "PictureOnScreen.h"

#include <algorithm>
#include <cstdio>

#include "TResourceStream.h"

EmbeddedPicture::EmbeddedPicture() {
  Vcl::TResourceStream stream(HInstance, "PRYNIMG", RT_RCDATA);
  bitmap_.LoadFromStream(&stream);
  rows_ = bitmap_.Rows();
}

std::uint32_t EmbeddedPicture::Shown(int x, int y, int ox, int oy) const {
  const int px = x - ox, py = y - oy;
  if (px < 0 || py < 0 || px >= rows_.width || py >= rows_.height) return 0xFFFFFF;
  const BYTE* p = rows_.topRow + static_cast<std::ptrdiff_t>(py) * rows_.stride + px * rows_.bytesPerPixel;
  // The bytes are stored blue first: 10, 20, 30 in hexadecimal give 0x302010.
  return (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
}

int PictureDifferences(HWND window, const EmbeddedPicture& picture, int ox, int oy, std::string* first) {
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // Only the part on the screen: client pixels [0, w) x [0, h).
  const int w = std::min<int>(client.right, GetSystemMetrics(SM_CXSCREEN) - origin.x);
  const int h = std::min<int>(client.bottom, GetSystemMetrics(SM_CYSCREEN) - origin.y);
  if (w <= 0 || h <= 0 || origin.x < 0 || origin.y < 0) {
    if (first) *first = "the window is not on the screen";
    // -1 keeps "could not compare" apart from 0, which means that every compared pixel matches.
    return -1;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // A negative height makes row 0 the top one, so `y` indexes rows directly.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
  int differences = 0;
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The fourth byte carries no colour, so it is masked off before comparing.
      const std::uint32_t shown = pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
      const std::uint32_t expected = picture.Shown(x, y, ox, oy);
      if (shown == expected) continue;
      // The count is on the left of &&, so it goes up even when `first` is null.
      if (differences++ == 0 && first) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d) shows %06X, not %06X", x, y, static_cast<unsigned>(shown),
                      static_cast<unsigned>(expected));
        *first = text;
      }
    }
  }
  // GDI does not delete a bitmap that is still selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return differences;
}
