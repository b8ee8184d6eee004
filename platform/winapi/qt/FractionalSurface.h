// Inside the stand-in only: a window's GPU surface at the output's own scale on
// Wayland, where Qt draws the window at another.
//
// Qt 6.4 knows only whole buffer scales on Wayland: on an output at 150 % it draws
// every window at 200 % and the compositor shrinks it, so no device pixel of the output
// shows one picture pixel. And it keeps a window at the scale it was made with when
// only the output's scale changes (a window moved to another screen follows): made at
// 100 %, it is magnified by the compositor once the output is at 200 %. Where the
// compositor offers viewports (wp_viewporter), as KWin 5.27, sway 1.7, weston 10 and
// mutter 43 do, the GPU surface's frames then go instead to a surface of our own, at
// the scale the compositor prefers for it (wp_fractional_scale_v1, where offered) or
// else at its screen's (the output's whole scale): a desynchronised
// subsurface of the top-level window's surface, over the GPU surface's place, with
// buffer scale 1, its buffer exactly the output's device pixels under it (its logical
// size times the scale the compositor prefers for it, rounded half away from zero), and
// its logical size given to the compositor through its viewport. Its input region is
// empty, so the pointer falls through to Qt's surfaces below, and reaches the window's
// procedure as before. The frames are drawn with EGL on a wl_egl_window, with the GL
// context the device already has (on Wayland, Qt's contexts are EGL contexts on Qt's own
// connection).
//
// The surface speaks on Qt's connection to the compositor, with a registry and an event
// queue of its own, so that Qt's dispatch never sees its events. It is made when the
// top-level window's native window is there and unmade before that goes (when the
// window is hidden). The native window itself stays through every change of scale, so
// the compositor keeps its place, its workspace and its focus.
//
// Units: logical pixels are the compositor's (Qt's) surface coordinates; device pixels
// are the output's.
//
// Implements: the fractional surface of one GPU surface, its scale, its placement and
// size, making a GL context current on it and presenting its frames.
// Leaves out: X11 and compositors without viewports: there the GPU surface is Qt's, as
// made; scales that Qt's own surface already draws at; from Qt 6.6 on, compositors that
// offer fractional scales, which Qt's windows then follow themselves; the rest of the
// window (bars, notebook), which stays Qt's, at Qt's scale.
#pragma once

#include <functional>
#include <memory>

class QOpenGLContext;
class QWindow;

class TFractionalSurface {
 public:
  // Makes the fractional surface for the GPU surface `gpuSurface`, a child window of a
  // top-level window, or returns null where there is none to be had (not Wayland, or
  // the compositor offers no fractional scales). `changed` is called, from the event
  // loop, whenever the scale in use (Scale) changes.
  static std::unique_ptr<TFractionalSurface> Create(QWindow* gpuSurface, std::function<void()> changed);
  ~TFractionalSurface();
  TFractionalSurface(const TFractionalSurface&) = delete;
  TFractionalSurface& operator=(const TFractionalSurface&) = delete;

  // Device pixels per logical pixel of the frames drawn here; 0 while frames go to Qt's
  // surface: the scale wanted is the one Qt's surface draws at as well, or the
  // top-level window has no native window.
  double Scale() const;

  // Takes the scale now wanted into use, at once: the window's screen changed its scale.
  void FollowScale();

  // A length in logical pixels as device pixels at Scale, as the compositor rounds it.
  int ToDevice(int logical) const;

  // Makes `context` current on the surface for a frame, at the size in device pixels
  // that the GPU surface's logical size gives now, and puts the surface over the GPU
  // surface's place. False when it cannot (Scale is 0, or EGL refuses).
  bool MakeCurrent(QOpenGLContext* context);

  // The height of the surface's buffer in device pixels, as last made current.
  int BufferHeight() const { return bufferHeight_; }

  // Presents the frame drawn since MakeCurrent; returns once it is on its way.
  bool Present();

 private:
  struct TWayland;
  TFractionalSurface() = default;
  // Makes the Wayland objects under the top-level window's surface, if it has one.
  void Make();
  // Unmakes them, the EGL surface first; the top-level window's surface is about to go.
  void Unmake();
  // Lets go of the EGL surface and its window (and of the context, where current on it).
  void DropBuffer();
  // Makes the Wayland objects if they are due, and reads what the compositor said to them.
  void Dispatch();
  // Takes ScaleToUse into use, or Qt's surface where it is 0, and tells `changed_` when
  // that changed.
  void UpdateScale();
  // Whether Qt leaves the scale of its windows' surfaces to the program where the
  // compositor offers fractional scales (`fractionalOffered`) or not.
  static bool QtLeavesScaleToUs(bool fractionalOffered);
  // The scale frames are to be drawn at here, 120ths: the one wanted where Qt's surface
  // draws at another, else 0. Notes Qt's window's scale as it goes.
  int ScaleToUse();
  // Where the GPU surface sits on the top-level window's surface, logical pixels.
  void Place();

  std::unique_ptr<TWayland> wl_;
  std::function<void()> changed_;
  int bufferWidth_ = 0;
  int bufferHeight_ = 0;
};
