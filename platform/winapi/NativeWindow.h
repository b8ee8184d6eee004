// Inside the stand-in only: the Qt objects behind a window handle.
//
// The program's code never includes this header; the forms library and the
// drawing API use it to reach the native window they work on.
#pragma once

#include "WinTypes.h"

class QWidget;
class QWindow;

namespace Native {

// The Qt widget that is this window.
QWidget* WidgetOf(HWND window);

// Gives the window an OpenGL surface that covers its client area, made on the first
// call; later calls return the same surface. Paint and mouse input arriving on the
// surface reach the window's procedure as the window's own messages.
QWindow* GpuSurfaceOf(HWND window);

}  // namespace Native
