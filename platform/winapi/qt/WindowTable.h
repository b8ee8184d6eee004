// Inside the window system only: what the stand-in keeps for each window handle (one
// record per window, TNativeWindow) and for the whole process (one object,
// TWindowSystem), and the helpers its parts share (WindowTable.cpp: the windows
// themselves and their dispatch; WindowEvents.cpp and the parts WindowEvents.h lists:
// Qt events into messages; Painting.cpp: the paint protocol).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "FractionalSurface.h"
#include "ProcessorSurface.h"
#include "QtWindows.h"
#include "Windows.h"

class QObject;
class QPainter;
class QWidget;
class QWindow;

struct TNativeWindow {
  QWidget* widget = nullptr;  // null once Qt has destroyed it
  Native::TWindowProc proc;
  QWindow* surface = nullptr;    // the GPU surface, once asked for
  QWidget* container = nullptr;  // the widget that holds the surface
  // Where frames of the surface go instead at a fractional scale on Wayland; null
  // where there is none to be had.
  std::unique_ptr<TFractionalSurface> fractional;
  // Where frames drawn on the processor go at a fractional scale on Wayland, until the
  // device shows its first frame; null where there is none to be had, or no more.
  std::unique_ptr<TProcessorSurface> processorSurface;
  bool processorSurfaceTried = false;  // made once at most
  RECT invalid{};                      // update region's bounds, client device pixels
  bool erase = false;                  // the background is to be erased before painting
  bool invalidAfterPaint = false;      // invalidated again after the last BeginPaint
  QPainter* painter = nullptr;         // open only while Qt paints a plain window
  bool defaultReached = false;         // the message in dispatch reached the default processing
  bool adopted = false;                // the widget is a Qt control's (AdoptWidget)
  double heardRatio = 0;               // a top-level window's pixel ratio as its procedure last heard it
};

// The last button press, to turn a second quick press into a double click the way
// the window system does. Position in client device pixels, time Qt's in ms.
struct TLastPress {
  HWND window = nullptr;
  unsigned button = 0;  // Qt::MouseButton
  unsigned long long time = 0;
  int x = 0;
  int y = 0;
};

// The one mouse move not yet handed to its window. The window system never queues
// more than one: a move message is made from the latest position when the queue is
// read. So a frame that takes longer than the pointer's moves leaves no backlog
// behind it; the next move goes from where the pointer is by then.
struct TPendingMove {
  HWND window = nullptr;
  TMessage message{};
  bool posted = false;  // a call to hand it over waits in the event queue
};

// Everything the window system keeps for the process, on the GUI thread only.
struct TWindowSystem {
  std::unordered_set<HWND> windows;                          // every window not destroyed
  HWND dispatching = nullptr;                                // the window whose procedure has the message in dispatch
  std::function<void(std::exception_ptr)> exceptionHandler;  // where a procedure's exceptions go
  HWND capture = nullptr;                                    // the window holding the mouse capture
  // The window holding the capture that the pointer has just left, until it is known
  // whether the pointer went into another window of the same top-level window.
  HWND leftCapture = nullptr;
  TLastPress lastPress;
  TPendingMove move;
  bool watchingScreens = false;  // the screens' signals are connected (Density.cpp)
};

// The one window system of the process, made on first use.
TWindowSystem& WindowSystem();

namespace WindowTable {

// Whether the handle names a window that has not been destroyed.
bool Alive(HWND window);

// Makes the record of a window that routes its messages into `proc`; its widget is
// set by Track.
HWND Register(Native::TWindowProc proc);

// Which of a window's Qt widgets (its member of TNativeWindow).
using WidgetSlot = QWidget* TNativeWindow::*;

// Sets the window's widget or container slot, and clears it when Qt destroys the widget
// (with its parent, say).
void Track(HWND window, QWidget* widget, WidgetSlot slot);

// Hands one message to the window's procedure; returns whether it reached the default
// processing. Exceptions go to the application's handler, never to Qt.
bool Dispatch(HWND window, TMessage& message);

// Sends WM_PAINT; what the procedure leaves unpainted is validated afterwards.
void DispatchPaint(HWND window);

// Client area size in device pixels.
void ClientSize(HWND window, int* width, int* height);

// The fractional scale the window's GPU surface draws at (FractionalSurface.h), or,
// before the device takes over, its frames drawn on the processor are presented at
// (ProcessorSurface.h); 0 when they are drawn at the widget's own pixel ratio.
double FractionalScale(HWND window);

// The window's GPU surface changed the scale it draws at: the window hears of its new
// client size and paints again.
void SurfaceScaleChanged(HWND window);

// Before a plain window without a GPU surface paints: where its frames drawn on the
// processor go to a surface of their own (ProcessorSurface.h), that surface is made
// under the top-level window's now, and the window hears of a client size that its
// scale changes, so that the frame painted next is drawn at that size.
void PrepareProcessorPaint(HWND window);

// Device pixels per logical pixel of the widget (of the primary screen when null).
double RatioOf(const QWidget* widget);

// A length or a position in logical pixels as device pixels: the nearest, one halfway
// between two going to the right or lower one on either side of zero alike, so that a
// drag's two ends round the same way wherever it crosses a window's edge.
int ToDevice(double logical, double ratio);

// The Qt objects that carry a window's events into its procedure.
QWidget* NewPlainWidget(HWND window, QWidget* parent);
QObject* NewWidgetBridge(HWND window);
QWindow* NewGpuSurface(HWND window);

// The top-level windows.
std::vector<HWND> TopLevelWindows();

// The windows inside the top-level widget `top`, not that one itself.
std::vector<HWND> WindowsInside(const QWidget* top);

// Forgets the window's part in mouse input (capture, a pending double click).
void ForgetInput(HWND window);

inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The smallest rectangle holding both; an empty one adds nothing.
inline RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
              a.bottom > b.bottom ? a.bottom : b.bottom};
}

inline RECT Intersect(const RECT& a, const RECT& b) {
  const RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
               a.bottom < b.bottom ? a.bottom : b.bottom};
  return IsEmpty(r) ? RECT{} : r;
}

}  // namespace WindowTable
