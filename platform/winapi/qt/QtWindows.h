// Inside the stand-in only: the Qt side of its native windows, beside the window seam
// (NativeWindow.h) that it implements, and the one place where Qt's events become
// window messages.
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
// in logical pixels; the conversion happens only in NativeWindow.cpp and, for mouse
// positions, WindowEvents.cpp. A window whose GPU surface draws at a fractional scale
// of its own has its client size and mouse positions in that surface's device pixels.
//
// Implements: Qt control widgets adopted as windows, the Qt widget of a window, GPU
// surfaces (on Wayland, at the output's fractional scale where the compositor offers
// it: FractionalSurface.h), a window's pixel ratio, the open paint session's painter, the Qt
// application object and its command line.
// Leaves out: everything the window seam declares (NativeWindow.h).
//
// Private to the platform library and its tests: the program's code never includes it.
#pragma once

#include "NativeWindow.h"

class QWidget;
class QWindow;
class TFractionalSurface;
class QPainter;
class QSurfaceFormat;

namespace Native {

// Makes a window of a Qt control widget; the window takes ownership of the widget.
HWND AdoptWidget(QWidget* widget, HWND parent, TWindowProc proc);

// The Qt widget that is this window.
QWidget* WidgetOf(HWND window);

// Gives the window an OpenGL surface that covers its client area, made on the first
// call; later calls return the same surface. From then on the surface's expose and
// mouse events are the window's paint and mouse messages.
QWindow* GpuSurfaceOf(HWND window);

// The surface of our own that the GPU surface's frames go to at a fractional scale on
// Wayland (FractionalSurface.h), or null when they go to the GPU surface itself.
TFractionalSurface* FractionalSurfaceOf(const QWindow* surface);

// The format every GPU surface asks for; a context made for it fits any of them.
QSurfaceFormat GpuSurfaceFormat();

// Whether frames presented to a GPU surface reach the screen: it is exposed, or, on
// Wayland, it is a subsurface of an exposed window. The compositor maps a subsurface
// only once it has committed a frame, and Qt 6.4 exposes it late or never (on weston,
// never), so its frames are drawn whatever Qt says about its exposure.
bool ShowsFrames(const QWindow* surface);

// The client area size of a window with a GPU surface, in device pixels: the size the
// surface's native window gets, its logical size (rounded from the size asked for)
// times the pixel ratio, rounded again. False, setting nothing, for other windows.
bool GetSurfaceClientSize(HWND window, int* width, int* height);

// Device pixels per logical pixel of the window's screen (or the primary screen), or
// of its GPU surface where that draws at a fractional scale of its own.
double PixelRatio(HWND window);

// Device pixels per logical pixel of the primary screen.
double ScreenPixelRatio();

// The painter of the current paint session, or null when the window is painted by
// its GPU surface or no paint session is open.
QPainter* PainterOf(HWND window);

// Sends a message to the window's procedure now, as if it came from the window system.
LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Makes sure the process has its Qt application object (one, for the whole run),
// named after the program's desktop entry. When Qt can open no display (none is set,
// or none answers), the process ends at once with one line on standard error and exit
// code 0, as after the program's other start-up errors: no error box can be shown.
void EnsureApplication();

// The command line the Qt application object is made with, so that Qt's standard
// options (-platform, -display, ...) work; the process entry hands it over before
// anything else runs. Without it the application object gets the program's name only.
void SetCommandLine(int argc, char** argv);

}  // namespace Native
