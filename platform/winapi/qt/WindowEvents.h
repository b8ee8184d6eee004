// Inside the window system only: how its parts that turn Qt's events into messages
// reach one another (WindowEvents.cpp: the one switch over Qt's events; MouseInput.cpp:
// mouse messages, the capture, move merging and double clicks; Density.cpp: following
// the screens' scales; WindowWidgets.cpp: the Qt objects that carry a window's events).
#pragma once

#include "WindowTable.h"

class QEvent;
class QMouseEvent;
class QWidget;

namespace WindowTable {

// Turns one Qt event into a message where there is one; returns whether Qt should go
// on with its own handling of the event. `ratio`: device pixels per logical pixel of
// the receiver. `isWidget`: the receiver is a widget, not the GPU surface.
bool Translate(HWND window, QEvent* e, double ratio, bool isWidget);

// Tells the window its client size (WM_SIZE), after its GPU surface's container is
// made as large as the window; returns whether it reached the default processing.
bool TranslateResize(HWND window);

// Turns one Qt mouse event (its position in logical pixels of the client area) into a
// message. Returns whether Qt should still handle the event itself. With `coalesce`,
// moves wait as the pending move (TPendingMove) and Qt never handles them.
// `fromWidget`: the event came to the window's widget, not to its GPU surface.
bool TranslateMouse(HWND window, QMouseEvent* e, double ratio, bool coalesce, bool fromWidget);

// The pointer left the window, or came into it: the capture's part in it.
void PointerLeft(HWND window);
void PointerEntered(HWND window);

// The top-level window's density changed, or it moved to another screen (`always`):
// see Density.cpp.
void TranslateDensityChange(HWND window, bool always);

// Watches the screens' scales from now on; the first call only.
void WatchScreens();

}  // namespace WindowTable
