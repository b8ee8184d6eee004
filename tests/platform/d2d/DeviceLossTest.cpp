// The main form getting its picture back by itself after the graphics device is lost
// in the middle of a drag, on real windows with real input (DeviceLoss.h; each system's
// fixture makes the loss its own way and gives the cases).
#include "DeviceLoss.h"

#include <string>

#include "TApplication.h"
#include "TestDesktop.h"

std::string DeviceLossCaseName(const ::testing::TestParamInfo<DeviceLossCase>& info) {
  return std::string(info.param.name);
}

TEST_P(DeviceLossTest, ThePictureComesBackAtTheSameOffsetAndTheDragGoesOn) {
  const DeviceLossCase& c = GetParam();
  EnsureTestDesktop();
  ErrorBoxWatcher boxes;
  const std::unique_ptr<DeviceLossDesktop> desktop = MakeDeviceLossDesktop();
  TForm3* form = desktop->ShowMainForm();
  ASSERT_TRUE(form);
  TPanel* panel = form->Panel1;
  std::string first;
  const auto shownAt = [&](int offsetX, int offsetY) {
    int differences = -1;
    PumpUntil([&] {
      differences = desktop->PictureDifferences(*panel, offsetX, offsetY, &first);
      return differences == 0;
    });
    return differences;
  };
  ASSERT_EQ(shownAt(0, 0), 0) << first;
  if (!c.tilesPending) {
    // Every tile up: the picture's pages went back to the system and must be read again.
    ASSERT_TRUE(PumpUntil([&] { return desktop->PendingTiles(*panel) == 0; }));
  }

  // Each set-up after a loss is followed by another loss, until the last one.
  int lossesLeft = c.lossesInRow - 1;
  int setUps = 0;
  Vcl::TNotifyEvent remake = panel->OnDeviceLost;
  ASSERT_TRUE(remake) << "the form has the panel make its picture again";
  panel->OnDeviceLost = [&](Vcl::TObject* sender) {
    remake(sender);
    ++setUps;
    if (lossesLeft-- > 0) desktop->LoseDevice(*panel);
  };

  desktop->MoveTo(*panel, 400, 300);
  desktop->Press();
  ASSERT_TRUE(PumpUntil([&] { return panel->FDragging; }));
  desktop->MoveTo(*panel, 350, 260);
  ASSERT_EQ(shownAt(-50, -40), 0) << first;

  const _di_ID2D1Bitmap before = panel->FBitmap;
  if (c.tilesPending) {
    ASSERT_GT(desktop->PendingTiles(*panel), 0u) << "the picture must still be going up";
  }
  desktop->LoseDevice(*panel);
  desktop->MoveTo(*panel, 330, 230);  // the next frame finds the device lost
  EXPECT_EQ(shownAt(-70, -70), 0) << first;
  EXPECT_EQ(setUps, c.lossesInRow);
  desktop->ExpectLossesReported(*panel, c.lossesInRow);
  EXPECT_FALSE(panel->FD2DCanvas && panel->FD2DCanvas->RenderTargetLost()) << "the new device itself is not lost";
  EXPECT_TRUE(panel->FBitmap);
  EXPECT_NE(static_cast<ID2D1Bitmap*>(panel->FBitmap), static_cast<ID2D1Bitmap*>(before));

  // The drag goes on: the picture still follows the cursor exactly.
  desktop->MoveTo(*panel, 420, 330);
  EXPECT_EQ(shownAt(20, 30), 0) << first;
  desktop->Release();
  ASSERT_TRUE(PumpUntil([&] { return !panel->FDragging; }));
  EXPECT_EQ(panel->FOffset.x, 20.0f);
  EXPECT_EQ(panel->FOffset.y, 30.0f);
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  delete form;
}
