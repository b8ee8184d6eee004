/*
 * Moves and clicks the X pointer through XTest, over a connection that each object opens for
 * itself and closes when it is destroyed.
 */
#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

XInput::XInput(const char* display) : display_(XOpenDisplay(display)) {
  if (!display_) throw std::runtime_error("cannot connect to the X server");
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
    // The destructor does not run when the constructor throws, so the connection is closed here.
    XCloseDisplay(display_);
    throw std::runtime_error("the X server has no XTest extension");
  }
}

XInput::~XInput() { XCloseDisplay(display_); }

void XInput::MoveTo(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  // Waits until the server has handled the event; otherwise it could stay in Xlib's output buffer.
  XSync(display_, False);
}

void XInput::Press(unsigned int button) {
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XSync(display_, False);
}

void XInput::Release(unsigned int button) {
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XSync(display_, False);
}
