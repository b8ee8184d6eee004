// A window's frames drawn on the processor, on a surface of their own at a fractional
// scale (ProcessorSurface.h), from the window's first frame until the device's.
#include <QImage>
#include <QMetaObject>
#include <QWidget>

#include <cmath>

#include "QtWindows.h"
#include "WindowEvents.h"
#include "WindowTable.h"

using namespace WindowTable;

namespace WindowTable {

void PrepareProcessorPaint(HWND w) {
  if (!Alive(w) || !w->processorSurface || w->surface) return;
  if (w->processorSurface->MakeNow()) TranslateResize(w);
}

}  // namespace WindowTable

namespace Native {

bool ProcessorFramesOnOwnSurface(HWND w) {
  if (!Alive(w) || !w->widget || w->surface) return false;
  if (!w->processorSurfaceTried) {
    w->processorSurfaceTried = true;
    // Where Qt's own pixel ratio is fractional, the device draws the first frame: there
    // are no frames on the processor to present.
    const double qtRatio = RatioOf(w->widget);
    if (qtRatio != std::floor(qtRatio)) return false;
    w->processorSurface = TProcessorSurface::Create(w->widget, [w] {
      if (Alive(w)) SurfaceScaleChanged(w);
    });
  }
  return w->processorSurface && w->processorSurface->Scale() > 0;
}

bool PresentProcessorFrame(HWND w, const QImage& frame) {
  if (!ProcessorFramesOnOwnSurface(w)) return false;
  return w->processorSurface->Present(frame);
}

void DeviceFramePresented(HWND w) {
  if (!Alive(w) || !w->processorSurface) return;
  // From the event loop: the device's frame reaches the compositor before this surface
  // leaves it, so that the window never shows the place without either.
  QMetaObject::invokeMethod(
      w->widget,
      [w] {
        if (Alive(w)) w->processorSurface.reset();
      },
      Qt::QueuedConnection);
}

}  // namespace Native
