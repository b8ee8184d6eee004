// Inside the stand-in only: the window system's API for the layers above it (the
// drawing API, the forms library), and the one place where Qt's events become window
// messages.
//
// A window handle stands for one Qt widget: a plain widget the stand-in paints
// (forms, panels, pages) or a Qt control widget the forms library adopts (memo,
// status bar). Size, paint, mouse-button, double-click and mouse-move events are
// turned into TMessages and handed to the window's procedure; a procedure that
// passes a message on to the default processing lets Qt's own handling run too.
// Mouse moves over the windows the stand-in draws are coalesced as the window system
// does: at most one waits, made from the latest position.
//
// Runs on X11 and on Wayland. On Wayland a GPU surface is a subsurface of its top-level
// window, which the compositor shows only once it has drawn a frame (see ShowsFrames),
// and a button press keeps the pointer until its release (the implicit grab), which
// is what mouse capture needs.
//
// Units: every position and size here is in device pixels. Qt's widget geometry is
// in logical pixels; the conversion happens only here and in the forms library's
// NativeWindow.cpp (placing windows), and, for mouse positions, in MouseInput.cpp. A
// window whose GPU surface draws at a fractional scale of its own has its client size
// and mouse positions in that surface's device pixels.
//
// Implements: plain windows and Qt control widgets adopted as windows, their records
// and their destruction, dispatching a message to a window's procedure and noting
// that it reached the default processing, the Qt widget of a window, GPU surfaces (on
// Wayland, at the output's fractional scale where the compositor offers it:
// FractionalSurface.h), a window's client size and pixel ratio, the open paint
// session's painter. The Qt application object is the process's (Application.h).
// Leaves out: the forms library's window seam (NativeWindow.h), which is built on this
// in the forms library's Qt folder: placement on the screen and its work area, text
// and accessible names.
//
// Private to the platform library and its tests: the program's code never includes it.
#pragma once

#include <exception>
#include <functional>

#include "Application.h"
#include "Messages.h"
#include "Windows.h"

class QImage;
class QWidget;
class QWindow;
class TFractionalSurface;
class QPainter;
class QSurfaceFormat;

namespace Native {

// A window's procedure: every message the window gets is handed to it. The same type
// as the window seam's (NativeWindow.h).
using TWindowProc = std::function<void(TMessage&)>;

// Makes a plain window that the window system paints, hidden, that routes every
// message into `proc`: a child of `parent`, or a top-level window when `parent` is null.
HWND MakePlainWindow(HWND parent, TWindowProc proc);

// Makes a window of a Qt control widget; the window takes ownership of the widget.
HWND AdoptWidget(QWidget* widget, HWND parent, TWindowProc proc);

// Destroys the window, and its child windows with it, innermost first: none of their
// handles is a window afterwards. A null or destroyed window is left alone.
void UnmakeWindow(HWND window);

// Whether the handle names a window that has not been destroyed.
bool IsLiveWindow(HWND window);

// Hands `message` to the window's procedure now, as if it came from the window system;
// tells whether the procedure passed it on to the default processing (false for a
// window that is no more, or was destroyed by its procedure).
bool DispatchNow(HWND window, TMessage& message);

// Notes that the message in dispatch to `window` reached its default processing, so
// that Qt's own handling runs too. A null window means the window whose message is
// being dispatched: one still being made, whose control has no handle yet.
void NoteDefaultReached(HWND window);

// Where exceptions that escape a window procedure go: never into Qt's dispatch.
void SetDispatchExceptionHandler(std::function<void(std::exception_ptr)> handler);

// The Qt widget that is this window.
QWidget* WidgetOf(HWND window);

// Gives the window an OpenGL surface that covers its client area, made on the first
// call; later calls return the same surface. From then on the surface's expose and
// mouse events are the window's paint and mouse messages.
QWindow* GpuSurfaceOf(HWND window);

// The surface of our own that the GPU surface's frames go to at a fractional scale on
// Wayland (FractionalSurface.h), or null when they go to the GPU surface itself.
TFractionalSurface* FractionalSurfaceOf(const QWindow* surface);

// Whether the window's frames drawn on the processor are presented on a surface of
// their own at the output's fractional scale on Wayland (ProcessorSurface.h), which is
// made on the first call, before the window has a GPU surface; the window then hears
// of its client size at that scale. False where there is none: the frames are painted
// in the window's paint session.
bool ProcessorFramesOnOwnSurface(HWND window);

// Presents `frame`, drawn on the processor at the window's client size (32-bit,
// x-red-green-blue), on that surface; false when it cannot, and the frame is then
// painted in the window's paint session.
bool PresentProcessorFrame(HWND window, const QImage& frame);

// The device has presented a frame of the window: the surface of the processor's
// frames, under the device's, goes.
void DeviceFramePresented(HWND window);

// The format every GPU surface asks for; a context made for it fits any of them.
QSurfaceFormat GpuSurfaceFormat();

// Whether frames presented to a GPU surface reach the screen: it is exposed, or, on
// Wayland, it is a subsurface of an exposed window. The compositor maps a subsurface
// only once it has committed a frame, and Qt 6.4 exposes it late or never (on weston,
// never), so its frames are drawn whatever Qt says about its exposure.
bool ShowsFrames(const QWindow* surface);

// The client area size of a window with a GPU surface, in device pixels: the size the
// surface's native window gets, its logical size (rounded from the size asked for)
// times the pixel ratio, rounded again; the same for a window whose frames drawn on the
// processor have a surface of their own (ProcessorFramesOnOwnSurface). False, setting
// nothing, for other windows.
bool GetSurfaceClientSize(HWND window, int* width, int* height);

// Device pixels per logical pixel of the window's screen (or the primary screen), or
// of its GPU surface where that draws at a fractional scale of its own.
double PixelRatio(HWND window);

// Device pixels per logical pixel of the primary screen.
double ScreenPixelRatio();

// The painter of the current paint session, or null when the window is painted by
// its GPU surface or no paint session is open.
QPainter* PainterOf(HWND window);

// Client area size in device pixels; 0 by 0 for a window that is no more.
void ClientSizeOf(HWND window, int* width, int* height);

// Sends a message to the window's procedure now, as if it came from the window system.
LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace Native
