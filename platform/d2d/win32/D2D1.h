// The GPU 2D drawing API, on Windows: the system's Direct2D.
//
// Implements: the holder types the program keeps interfaces in (_di_ID2D1Bitmap,
// _di_ID2D1RenderTarget, _di_ID2D1HwndRenderTarget), and the window render target's
// interface identifier, which mingw-w64's d2d1.h lacks. Every other value type,
// interface, identifier and error code is d2d1.h's; the render target is the system's.
// Leaves out: nothing of Direct2D; the program issues only a few of its commands.
#pragma once

// This header's name differs from the system's only in case (see Windows.h).
#include_next <d2d1.h>

#include "Unknown.h"

using _di_ID2D1Bitmap = DelphiInterface<ID2D1Bitmap>;
using _di_ID2D1RenderTarget = DelphiInterface<ID2D1RenderTarget>;
using _di_ID2D1HwndRenderTarget = DelphiInterface<ID2D1HwndRenderTarget>;

// ID2D1HwndRenderTarget's identifier, {2CD90698-12E2-11DC-9FED-001143A055F9}.
inline constexpr IID IID_ID2D1HwndRenderTarget = {
    0x2CD90698, 0x12E2, 0x11DC, {0x9F, 0xED, 0x00, 0x11, 0x43, 0xA0, 0x55, 0xF9}};
