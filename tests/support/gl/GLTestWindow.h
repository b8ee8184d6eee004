// A window with an OpenGL surface for drawing tests, and what its client area shows.
//
// Implements: showing a QWindow whose surface type is OpenGL at a chosen place (there
// is no window manager under Xvfb, so it shows exactly there), resizing it and waiting
// until Qt knows the new size, its client size in device pixels, and reading its
// client area back from the X server.
// Leaves out: widgets; the window system's own windows have their own tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "D2D1.h"

class QWindow;
class XScreen;

class GLTestWindow {
 public:
  // Shows the window at (x, y) with a client area of width x height Qt units (device
  // pixels divided by the scale factor) and waits until it is exposed. With `gles`
  // its surface asks for OpenGL ES, which contexts made for it then are.
  GLTestWindow(int x, int y, int width, int height, bool gles = false);
  ~GLTestWindow();
  GLTestWindow(const GLTestWindow&) = delete;
  GLTestWindow& operator=(const GLTestWindow&) = delete;

  QWindow* Window() const { return window_.get(); }

  // Whether the X server has mapped the window.
  bool Exposed() const;

  // The client area's size in device pixels.
  D2D1_SIZE_U PixelSize() const;

  // Resizes the client area to width x height Qt units; false if Qt does not report
  // the new size in time.
  bool Resize(int width, int height);

  // The top-left w x h device pixels of the client area as the X server shows them
  // (0xRRGGBB, row by row).
  std::vector<std::uint32_t> Grab(int w, int h) const;

  // Destroys the window now, as the window system does when a control goes away.
  void Destroy();

 private:
  std::unique_ptr<QWindow> window_;
  std::unique_ptr<XScreen> screen_;
};
