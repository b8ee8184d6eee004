// The device-loss test (DeviceLossTest.cpp), the same on both systems: the main form on
// screen, dragged with real mouse input while its graphics device is lost, gets its
// picture back by itself, exact, at the offset the drag has reached, and the drag goes
// on following the cursor. What differs is how a system's device is lost and how its
// screen and pointer are reached: each system's fixture defines DeviceLossDesktop and
// MakeDeviceLossDesktop, and instantiates DeviceLossTest with the cases that apply to
// its device.
//   Linux:   gl/GLDeviceLoss.cpp - the OpenGL device's seam loses the context and every
//            texture as a reset would, and the frame then drawing ends with
//            D2DERR_RECREATE_TARGET;
//   Windows: win32/Direct2DDeviceLoss.cpp - a render target installed around the
//            system's real one passes every command on and ends one frame with
//            D2DERR_RECREATE_TARGET, as Direct2D does after a driver reset.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Unit1.h"

struct DeviceLossCase {
  const char* name;
  bool tilesPending;  // lost while tiles of the picture are still going up
  int lossesInRow;    // each new device is lost again before its first frame
};

// A system's main form on screen, its pointer and its way of losing the device.
class DeviceLossDesktop {
 public:
  virtual ~DeviceLossDesktop() = default;
  // The program's main form, made as the application makes it, shown and on screen.
  // The caller owns it.
  virtual TForm3* ShowMainForm() = 0;
  // How many pixels of the panel's client area differ from the picture drawn at
  // (offsetX, offsetY) on white; `first` describes the first difference.
  virtual int PictureDifferences(TPanel& panel, int offsetX, int offsetY, std::string* first) = 0;
  // Real pointer input: a move to (x, y) in the panel's client pixels, the left button.
  virtual void MoveTo(TPanel& panel, int x, int y) = 0;
  virtual void Press() = 0;
  virtual void Release() = 0;
  // The panel's next frame finds its graphics device lost.
  virtual void LoseDevice(TPanel& panel) = 0;
  // How many tiles of the panel's picture are still to go up (0 on a device that puts
  // a picture up whole).
  virtual unsigned PendingTiles(const TPanel& panel) = 0;
  // Checks, once the picture is back, what only the system's way of losing the device
  // can tell: that every loss LoseDevice made reached the panel, `losses` in all, and
  // that the panel's window is still its new surface's.
  virtual void ExpectLossesReported(TPanel& panel, int losses) = 0;
};

std::unique_ptr<DeviceLossDesktop> MakeDeviceLossDesktop();

class DeviceLossTest : public ::testing::TestWithParam<DeviceLossCase> {};

// The case's name, for the test's name.
std::string DeviceLossCaseName(const ::testing::TestParamInfo<DeviceLossCase>& info);
