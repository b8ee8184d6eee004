// The holders the program keeps the drawing API's interfaces in, and the window render
// target's identifier, the same on both systems; each system's D2D1.h brings them in
// after its interfaces.
//
// Implements: _di_ID2D1Bitmap, _di_ID2D1RenderTarget, _di_ID2D1HwndRenderTarget and
// IID_ID2D1HwndRenderTarget (which mingw-w64's d2d1.h lacks, and the stand-in's
// D2D1.h leaves to this file).
// Leaves out: holders of the interfaces the program does not keep.
#pragma once

#include "DelphiInterface.h"

using _di_ID2D1Bitmap = DelphiInterface<ID2D1Bitmap>;
using _di_ID2D1RenderTarget = DelphiInterface<ID2D1RenderTarget>;
using _di_ID2D1HwndRenderTarget = DelphiInterface<ID2D1HwndRenderTarget>;

// ID2D1HwndRenderTarget's identifier, {2CD90698-12E2-11DC-9FED-001143A055F9}.
inline constexpr IID IID_ID2D1HwndRenderTarget = {
    0x2CD90698, 0x12E2, 0x11DC, {0x9F, 0xED, 0x00, 0x11, 0x43, 0xA0, 0x55, 0xF9}};
