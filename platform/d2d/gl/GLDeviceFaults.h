// Inside the stand-in only, for tests: making a device act as a lost, a smaller or a
// refusing one, so that tests can take the paths a real device takes then. Kept apart
// from GLDevice's own interface, which the drawing uses; the render target reaches it
// through its test operations (IGLHwndRenderTarget) and LimitNewGLDevices.
//
// Implements: losing the context as a reset of the graphics device does, limits on the
// largest texture and the memory for bitmaps, for one device or for every device made
// later, and refusals of MakeCurrent.
// Leaves out: faults of drawing itself (a shader that fails, a texture refused), which
// a test makes with a device too small for what it draws.
#pragma once

#include "WinTypes.h"

class GLDevice;

class GLDeviceFaults {
 public:
  // Throws the device's context away with everything made in it, as a reset of the
  // graphics device does; from then on the device is lost.
  static void Lose(GLDevice& device);

  // Makes the device act as a smaller one: its largest texture at most
  // `maxTextureSize` texels and at most `memoryBytes` for bitmaps (0 leaves either as
  // it is).
  static void Limit(GLDevice& device, int maxTextureSize, unsigned long long memoryBytes);

  // Makes the device's next `times` calls of MakeCurrent fail, as a driver may refuse
  // for a moment.
  static void RefuseMakeCurrent(GLDevice& device, int times);

  // Makes every device made from now on act as a smaller one, its largest bitmap at
  // most `maxBitmapSize` and at most `memoryBytes` for bitmaps (0, 0 lifts the limits
  // again).
  static void LimitNewDevices(UINT32 maxBitmapSize, UINT64 memoryBytes);

  // Gives a device just made the limits LimitNewDevices set, if any.
  static void ApplyNewDeviceLimits(GLDevice& device);

  // A largest bitmap size as a largest texture size; 0 stays 0 (no limit).
  static int TextureSizeLimit(UINT32 maxBitmapSize);
};
