// Inside the stand-in only: the surface that a window's frames drawn on the processor
// go to at the output's fractional scale on Wayland, until the device takes over.
//
// Qt 6.4 paints its widgets at whole buffer scales only: on an output at 150 % it paints
// at 200 % and the compositor shrinks the window, so a frame the processor drew one
// picture pixel per device pixel and painted through Qt would show shrunk. Where the
// compositor offers fractional scales and viewports (as KWin 5.27 does), the start-up
// frames go instead to a surface of our own, as the device's frames later go to the
// fractional surface (FractionalSurface.h): a desynchronised subsurface of the top-level
// window's surface over the window's place, with buffer scale 1, its buffer the
// output's device pixels under it, its logical size given through its viewport, and an
// empty input region, so that the pointer falls through to Qt's surfaces. Its buffers
// are shared memory (wl_shm), filled from the processor's frame, so that no GL driver
// is needed before the first frame.
//
// The surface speaks on Qt's connection to the compositor, with a registry and an event
// queue of its own. It is made under the top-level window's surface when that is there
// (so that its first frame joins the window's first commit), unmade before that surface
// goes, and let go of altogether once the device shows its first frame above it.
//
// Units: logical pixels are the compositor's (Qt's) surface coordinates; device pixels
// are the output's.
//
// Implements: the surface, its scale, its place over the window, presenting a frame.
// Leaves out: X11 and compositors without both protocols, and whole scales, where the
// frames are painted through Qt as they are; the rest of the window, which stays Qt's.
#pragma once

#include <functional>
#include <memory>

class QImage;
class QWidget;

class TProcessorSurface {
 public:
  // Makes the surface over `place`, a widget inside a top-level window, or returns null
  // where there is none to be had (not Wayland, or the compositor lacks a protocol).
  // `changed` is called, from the event loop, whenever Scale changes.
  static std::unique_ptr<TProcessorSurface> Create(QWidget* place, std::function<void()> changed);
  ~TProcessorSurface();
  TProcessorSurface(const TProcessorSurface&) = delete;
  TProcessorSurface& operator=(const TProcessorSurface&) = delete;

  // Device pixels per logical pixel of the frames presented here; 0 while there are
  // none to present: the compositor has not said its scale, or it is a whole one, or
  // the top-level window has no surface.
  double Scale() const;

  // Makes the Wayland objects under the top-level window's surface now, if they are due
  // and that surface is there, and reads the compositor's scale for them; returns
  // whether that changed Scale, which the caller then follows (`changed` is not told).
  bool MakeNow();

  // A length in logical pixels as device pixels at Scale, as the compositor rounds it.
  int ToDevice(int logical) const;

  // Presents `frame`, the place's device pixels at Scale (32-bit, x-red-green-blue):
  // returns once it is on its way; false when it cannot (Scale is 0, or the frame is
  // not of the place's device size).
  bool Present(const QImage& frame);

 private:
  struct TWayland;
  TProcessorSurface() = default;
  void Make();
  void Unmake();
  void Dispatch();
  void UpdateScale();
  bool quiet_ = false;  // UpdateScale leaves `changed_` untold
  void Place();

  std::unique_ptr<TWayland> wl_;
  std::function<void()> changed_;
};
