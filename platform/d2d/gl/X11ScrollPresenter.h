// Inside the stand-in only: frames that show the last one moved, on X11.
//
// Implements: shifting what a window shows by whole pixels on the X server (a copy of
// the window onto itself, on a connection of our own so that its exposure events come
// back to us and not to Qt), telling which pixels the copy could not fill (those whose
// source was covered by another window or off the screen) and whether the window was
// exposed since the last whole frame, and presenting only some rectangles of the
// window's back buffer (glXCopySubBufferMESA).
// Leaves out: Wayland, Xwayland, EGL on X11, GLX drivers without glXCopySubBufferMESA,
// and every driver but Mesa's software rasterizer of the 22 series (Mesa 25's copy
// presents more than the rectangle asked; a hardware driver's whole frames may reach
// the window after the copy reads it); there every frame is drawn and presented whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLContext;
class QWindow;

// A rectangle of the target in device pixels, top-left origin, y down.
struct TTargetRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class X11ScrollPresenter {
 public:
  // The presenter for frames `context` draws into `window`, or null where there is no
  // way to present exactly part of a frame (not X11, not GLX, no glXCopySubBufferMESA,
  // a Mesa not known to copy only the rectangle) or the X server is Xwayland. The
  // context must be current.
  static std::unique_ptr<X11ScrollPresenter> Create(QOpenGLContext* context, QWindow* window);
  ~X11ScrollPresenter();
  X11ScrollPresenter(const X11ScrollPresenter&) = delete;
  X11ScrollPresenter& operator=(const X11ScrollPresenter&) = delete;

  // Forgets the exposures so far; for a frame about to be presented whole, which
  // leaves nothing of them.
  void Forget();

  // Asks the X server to move the top-left width x height pixels the window shows by
  // (dx, dy), without waiting for it, and sets `redraw` to the strips the move
  // uncovered. False, asking nothing, when the frame must be drawn whole: the move is
  // none, or as large as the window.
  bool Shift(int width, int height, int dx, int dy, std::vector<TTargetRect>* redraw);

  // Waits until the server has moved what Shift asked and adds to `more` the pixels
  // the move could not fill (their source was covered or off the screen). False when
  // the frame must be drawn whole: the window was exposed since the last whole frame,
  // or the copy failed. Nothing may be presented between Shift and Settle: the copy
  // reads pixels a present would change.
  bool Settle(std::vector<TTargetRect>* more);

  // Shows `rects` of the back buffer of the window, which is `windowHeight` device
  // pixels tall; the context must be current on it.
  void Present(const std::vector<TTargetRect>& rects, int windowHeight);

  // Notes, right after a frame was presented (moved or whole), whether the X server has
  // already carried out every request of the driver's display up to it: Mesa's
  // software rasterizer waits for the server after presenting from shared memory, not
  // after a plain image; the next move then need not wait for the server first.
  void Presented();

 private:
  X11ScrollPresenter() = default;
  // Reads every event that reached our connection (after a round trip, those the
  // server sent before answering it); false if the window was exposed or a request
  // failed. Adds the pixels a copy could not fill to `redraw`.
  bool Drain(std::vector<TTargetRect>* redraw);
  // Lets go of the answer Shift asked for, if Settle did not wait for it.
  void DropPending();

  struct TConnection;
  std::unique_ptr<TConnection> x_;
  bool shownOnServer_ = false;  // the last present was carried out by the server
  // The round trip that follows Shift's copy, until Settle waits for it, and the size
  // the copy moved.
  unsigned pending_ = 0;
  bool pendingValid_ = false;
  int shiftedWidth_ = 0;
  int shiftedHeight_ = 0;
};
