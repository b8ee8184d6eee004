// Inside the stand-in only: the OpenGL context behind one window's render target.
//
// Implements: creating a context for a window with an OpenGL surface (with reset
// notification where the driver offers it, so a GPU reset counts as a lost context),
// framing a target of a given pixel size anchored at the window's top-left, clearing
// it, drawing quads, presenting the frame, and the textures made in the context (all
// freed while the context is current, at the latest when it goes away).
// Leaves out: sharing between contexts; a texture belongs to the one device that made it.
//
// A device may also be made for a window before its context is there
// (CreateForWindow): the context is then being made on another thread
// (GLContextLoader.h), and the device takes it when it is first needed, waiting for
// it only then (Connect). Until the device shows frames in the window's GPU surface,
// which it makes once its bitmaps are up or a frame must be drawn there
// (MoveToSurface), the render target draws the frames on the processor
// (GLRenderTarget.cpp).
//
// The context is bound to the window only for frames drawn while the window shows
// them (exposed, or a Wayland subsurface of an exposed window: see
// Native::ShowsFrames), and every such frame ends with a buffer swap. Where the
// window's frames go to a surface of our own at the output's fractional scale
// (Native::FractionalSurfaceOf), the context is bound to that one instead. Other work
// (compiling, uploading, freeing) happens on a small offscreen surface. Some drivers
// (Mesa's software rasteriser on X11) learn a window's size when the context is first
// bound to it and again only after a swap; binding a hidden window of another size
// would make the first visible frame draw into a framebuffer of that old size.
//
// One class, three files: GLDevice.cpp the context, GLDeviceFrame.cpp the frames,
// GLDeviceMemory.cpp the memory budget; its test hooks are GLDeviceFaults.h.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "D2D1.h"
#include "GLQuadProgram.h"
#include "WinTypes.h"
#include "X11ScrollPresenter.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions;
class QSurfaceFormat;
class QWindow;
class TFractionalSurface;

class GLDevice {
 public:
  // What a device is made of besides its window: the context, a small offscreen
  // surface to make it current on, the drawing program, and what the context tells of
  // the device. None of it needs a window, so it can be made on another thread.
  struct TParts {
    std::unique_ptr<QOpenGLContext> context;
    // Made on the GUI thread, and deleted there; null while it is to be made.
    std::unique_ptr<QOffscreenSurface> offscreen;
    std::unique_ptr<GLQuadProgram> program;
    int maxTextureSize = 0;
    bool supportsRowLength = false;
  };

  // Makes the context for windows of `surfaceFormat` (on any thread). False with the
  // cause in `error` when the driver gives none.
  static bool MakeContext(const QSurfaceFormat& surfaceFormat, TParts* parts, std::string* error);
  // Makes the offscreen surface (the object too, unless `parts` brings one), makes the
  // context current on it, compiles the program and reads the device's limits, on the
  // thread the context belongs to; the context is left current there. Off the GUI
  // thread, `parts` must bring the object, and only a platform that backs it without
  // a window (X11's pbuffers, see GLContextLoader.cpp) may have it created there.
  static bool MakeProgram(TParts* parts, std::string* error);

  // Creates the device for `window` (its surface type must be OpenGL) with the context
  // the other thread made, if it fits the window and is still to be taken, else with a
  // context made here. Returns null with the cause in `error` when it cannot.
  static std::shared_ptr<GLDevice> Create(QWindow* window, std::string* error);

  // Creates a device for the GPU surface `window` will get: the context is taken from
  // GLContextLoader, or made here, when first needed (Connect), and the surface is
  // made for the first frame that must show there (MoveToSurface).
  static std::shared_ptr<GLDevice> CreateForWindow(HWND window);
  ~GLDevice();
  GLDevice(const GLDevice&) = delete;
  GLDevice& operator=(const GLDevice&) = delete;

  // Whether the device has its context, or has given up on getting one (which counts
  // as lost); false while the context is still being made on the other thread.
  bool Connected() const { return connected_; }
  // Whether it connected and has no usable context (it could not get one, or lost it).
  bool Lost() const;
  // Whether it could take its context now without waiting for the other thread.
  bool CanConnectNow() const;
  // Takes the context, waiting for the other thread if it is still making it. False
  // when there is none (the device then counts as lost).
  bool Connect();

  // Whether frames go to the window's GPU surface; false for a device made with
  // CreateForWindow until MoveToSurface.
  bool OnSurface() const { return onSurface_; }
  // Makes the window's GPU surface (connecting first) and shows frames there from now
  // on. False when the window or its context is gone.
  bool MoveToSurface();
  // The window the device was made for with CreateForWindow; null otherwise.
  HWND Window() const { return hwnd_; }

  // Makes the context current for work that shows nothing (uploads, freeing): on the
  // surface it is current on, else on the offscreen surface; connects first. False
  // when it was lost.
  bool MakeCurrent();

  // Starts a frame for a target of `size` device pixels whose top-left is the window's
  // top-left; within a frame, frames the rest of it anew at that size. While the
  // window shows no frames the frame draws nothing. False when the context was lost or
  // the window is gone.
  bool BeginFrame(D2D1_SIZE_U size);

  // Fills the whole target framed by BeginFrame. The fill waits for the next quad or
  // the frame's end, so that a picture covering the whole target can make it needless
  // (DropClear).
  void Clear(const D2D1_COLOR_F& color);

  // Forgets the fill Clear asked for; for when what is drawn next covers every pixel
  // of the target opaquely.
  void DropClear() { clearPending_ = false; }

  // Whether the frame begun by BeginFrame shows anything: the window shows frames and
  // the target is not empty.
  bool Drawing() const { return frameOnWindow_ && frameSize_.width > 0 && frameSize_.height > 0; }

  // Draws one quad into the target framed by BeginFrame (in a moved frame, into the
  // pixels it redraws only).
  void Draw(const GLQuad& quad);

  // Makes the frame begun, before anything is drawn in it, the one on screen moved by
  // (dx, dy) whole device pixels, where the window can show that: on X11, with
  // shortcuts on, the last frame shown whole on screen at this size, and the window
  // not exposed since. What is on screen is moved at once; the frame's clear and
  // quads then fill, and its present shows, only the pixels the move left to redraw.
  // The caller vouches that the frame it draws is the last one moved. False, leaving
  // the frame whole, when the window cannot show it so.
  bool MoveFrame(int dx, int dy);
  // Makes a moved frame whole again: what is drawn from now on fills the whole target
  // and its present shows all of it; the caller draws the frame again from its start.
  void MakeFrameWhole();
  // Before a moved frame is presented: the drawing goes on while the window system
  // moves what is on screen, and this waits for the move. Done: the frame can be
  // presented. DrawAgain: some pixels the move could not fill (another window covered
  // them, or they were off the screen) are left to draw; the caller draws the frame
  // again, which now fills only those. Whole: the window was exposed meanwhile; the
  // frame was made whole (MakeFrameWhole) and the caller draws it again.
  enum class TMoveSettled { Done, DrawAgain, Whole };
  TMoveSettled SettleMove();
  // Whether the frame under way is a moved one.
  bool FrameMoved() const { return !redraw_.empty(); }

  // Whether frames skip work that provably changes no pixel (a clear that the picture
  // covers, linear filtering where texels land one to one on pixels).
  bool Shortcuts() const { return shortcuts_; }
  void SetShortcuts(bool use) { shortcuts_ = use; }

  // What the last frame cost the device.
  struct FrameStatistics {
    unsigned clears = 0;        // fills of the target
    unsigned draws = 0;         // quads
    unsigned nearestDraws = 0;  // quads sampled at their nearest texels
    bool moved = false;         // the frame moved what was on screen (MoveFrame)
    unsigned redrawn = 0;       // rectangles a moved frame redrew and presented
  };
  const FrameStatistics& LastFrame() const { return lastFrame_; }
  // How many frames were presented since the device was made: moved ones, and those
  // drawn and presented whole.
  unsigned MovedFrames() const { return movedFrames_; }
  unsigned WholeFrames() const { return wholeFrames_; }
  // Notes what a frame drawn on the processor instead cost.
  void NoteFrameOnProcessor(const FrameStatistics& frame) { lastFrame_ = frame; }

  // Ends the frame: shows it in the window (nothing to show while the window shows no
  // frames) and returns once it is there. False when the context was lost.
  bool Present();

  // The largest texture width or height the device accepts, in pixels. Until the
  // device has connected it is taken to be 1024, which every OpenGL 3 device and every
  // desktop driver of today holds (a tile larger than the device's textures would be
  // refused as it goes up, and draw nothing).
  int MaxTextureSize() const;
  static constexpr int kPresumedMaxTextureSize = 1024;

  // Sets `bytes` of the device's memory aside for a bitmap's textures; false, setting
  // nothing aside, when the device has not that much left.
  bool Reserve(unsigned long long bytes);

  // Gives back memory set aside with Reserve.
  void Release(unsigned long long bytes);

  // Whether rows may be uploaded with a stride of their own (GL_UNPACK_ROW_LENGTH).
  bool SupportsRowLength() const { return supportsRowLength_; }

  // The context's functions; valid while the context is current.
  QOpenGLFunctions* Functions() const;

  // Creates an empty texture the device will free if its owner does not; the
  // context must be current.
  unsigned CreateTexture();

  // Frees a texture made by CreateTexture, making the context current for it if
  // needed; does nothing for a texture already freed with the context.
  void DeleteTexture(unsigned texture);

 private:
  // Loses, limits and refuses the device for tests (GLDeviceFaults.h).
  friend class GLDeviceFaults;

  GLDevice() = default;
  // Makes the device of `parts`, whose context is current.
  bool Adopt(TParts parts, std::string* error);
  // Frames from now on go to `window`.
  void ShowIn(QWindow* window);
  // Frees every GL object while the context is still there.
  void FreeAll();

  QOpenGLContext* context_ = nullptr;  // null until connected
  bool connected_ = false;
  HWND hwnd_ = nullptr;        // the window whose surface the device makes later
  bool onSurface_ = false;     // frames go to window_ (MoveToSurface)
  QWindow* window_ = nullptr;  // null once the window is destroyed
  // Where the frame under way goes instead of window_: its surface at a fractional
  // scale on Wayland (FractionalSurface.h); null for window_ itself.
  TFractionalSurface* fractional_ = nullptr;
  QOffscreenSurface* offscreen_ = nullptr;
  std::unique_ptr<GLQuadProgram> program_;
  std::unordered_set<unsigned> textures_;
  // Fills the target if Clear asked for it and nothing made it needless.
  void FlushClear();

  D2D1_SIZE_U frameSize_{};
  bool frameOnWindow_ = false;  // the current frame is drawn into the window
  bool shortcuts_ = true;
  bool clearPending_ = false;
  D2D1_COLOR_F clearColor_{};
  D2D1_COLOR_F lastClearColor_{-1, -1, -1, -1};  // what glClearColor holds
  int viewport_[4] = {-1, -1, -1, -1};           // what glViewport and glScissor hold
  FrameStatistics frame_;
  FrameStatistics lastFrame_;
  // Moving frames: the presenter (made for the window's first frame; null where there
  // is none), what the moved frame under way redraws (empty for a whole frame), and
  // what the window shows: whether it is one whole frame of shownSize_ in a window
  // shownHeight_ pixels tall.
  std::unique_ptr<X11ScrollPresenter> presenter_;
  bool presenterTried_ = false;
  std::vector<TTargetRect> redraw_;
  std::vector<TTargetRect> drawnStrips_;  // what a moved frame drew before SettleMove asked for more
  bool shownWhole_ = false;
  D2D1_SIZE_U shownSize_{};
  int shownHeight_ = 0;
  int windowHeight_ = 0;  // of the frame under way
  unsigned movedFrames_ = 0;
  unsigned wholeFrames_ = 0;
  // Sets the scissor to `rect` of the target, or to the whole target for null.
  void Scissor(const TTargetRect* rect);
  int maxTextureSize_ = 0;                  // what the device reports
  int maxTextureLimit_ = 1 << 30;           // what a limit for tests left of it
  unsigned long long memoryLimit_ = ~0ull;  // bytes; as much as the system gives, unless limited
  unsigned long long reserved_ = 0;
  bool supportsRowLength_ = false;
  int refusals_ = 0;  // calls of MakeCurrent still to fail (GLDeviceFaults::RefuseMakeCurrent)
};
