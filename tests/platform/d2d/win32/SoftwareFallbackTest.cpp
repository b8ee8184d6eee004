// A graphics device that holds smaller bitmaps than the picture (Direct3D 9 hardware:
// 2048 or 4096 pixels a side) refuses it; the drawing surface then makes its target
// anew with Direct2D's software renderer and the picture shows after all, exact.
//
// The small device is a render target of the test's own around the system's real one:
// it passes every command on, refuses bitmaps larger than its largest, and says so as
// Direct2D does (or, as some drivers do, only that the argument is invalid).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>

#include "PanelOnAForm.h"
#include "RecordingRenderTarget.h"
#include "ReferencePicture.h"
#include "RelayingTarget.h"
#include "TBitmap.h"
#include "TResourceStream.h"
#include "TestDesktop.h"
#include "Unit1.h"

namespace {

// The real render target, with a device that refuses bitmaps larger than `refuseAbove`
// pixels a side with `refusal` and says it holds `largest`; every other call goes through.
class SmallDeviceTarget : public RelayingTarget {
 public:
  SmallDeviceTarget(_di_ID2D1HwndRenderTarget real, UINT32 refuseAbove, UINT32 largest, HRESULT refusal)
      : RelayingTarget(std::move(real)), refuseAbove_(refuseAbove), largest_(largest), refusal_(refusal) {}
  int refused = 0;

  HRESULT STDMETHODCALLTYPE CreateBitmap(D2D1_SIZE_U size, const void* data, UINT32 pitch,
                                         const D2D1_BITMAP_PROPERTIES* properties, ID2D1Bitmap** bitmap) override {
    if (size.width > refuseAbove_ || size.height > refuseAbove_) {
      ++refused;
      *bitmap = nullptr;
      return refusal_;
    }
    return real_->CreateBitmap(size, data, pitch, properties, bitmap);
  }
  UINT32 STDMETHODCALLTYPE GetMaximumBitmapSize() const override { return largest_; }

 private:
  UINT32 refuseAbove_;
  UINT32 largest_;
  HRESULT refusal_;
};

struct RefusalCase {
  const char* name;
  UINT32 refuseAbove;  // the device refuses bitmaps larger than this
  UINT32 largest;      // and says it holds this
  HRESULT refusal;
  bool bitmapBefore;  // the surface made a small bitmap on the target first
  bool fallsBack;
};

const RefusalCase kCases[] = {
    // Direct3D 9 hardware, as Direct2D reports it.
    {"TooLarge", 4096, 4096, static_cast<HRESULT>(D2DERR_MAX_TEXTURE_SIZE_EXCEEDED), false, true},
    // A driver that only calls the argument invalid, for a picture beyond its largest.
    {"InvalidBeyondLargest", 2048, 2048, static_cast<HRESULT>(E_INVALIDARG), false, true},
    // Out of memory for a picture it can hold: software would not help; the device's word stands.
    {"OutOfMemory", 4096, 16384, static_cast<HRESULT>(E_OUTOFMEMORY), false, false},
    // A bitmap already lives on the target: a new target would leave it unusable.
    {"BitmapOnTheTarget", 4096, 4096, static_cast<HRESULT>(D2DERR_MAX_TEXTURE_SIZE_EXCEEDED), true, false},
};

class SoftwareFallbackTest : public PanelOnAForm, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelOnAForm::SetUp());
    Vcl::TResourceStream stream(HInstance, "PRYNIMG", RT_RCDATA);
    picture_.LoadFromStream(&stream);
  }

  // Gives the panel a surface whose target is a small device around a real target.
  SmallDeviceTarget* GiveSmallDevice(const RefusalCase& c) {
    Vcl::TDirect2DCanvas real(panel_->Handle());
    _di_ID2D1HwndRenderTarget realTarget;
    real.RenderTarget()->QueryInterface(IID_ID2D1HwndRenderTarget, reinterpret_cast<void**>(&realTarget));
    if (!realTarget) return nullptr;
    auto* small = new SmallDeviceTarget(realTarget, c.refuseAbove, c.largest, c.refusal);
    _di_ID2D1HwndRenderTarget held;
    held = small;
    panel_->FD2DCanvas = std::make_unique<Vcl::TDirect2DCanvas>(panel_->Handle(), held);
    return small;
  }

  // Pixels of the panel that differ from the picture at (0, 0) (or, with no picture,
  // from white) once it is painted.
  int ShownDifferences(bool withPicture, std::string* first) {
    const ReferencePicture reference(PRYN_PICTURE);
    InvalidateRect(panel_->Handle(), nullptr, FALSE);
    return PixelsOffThePicture(withPicture ? &reference : nullptr, first);
  }

  Vcl::TBitmap picture_;
};

TEST_P(SoftwareFallbackTest, ThePictureTheDeviceRefuses) {
  const RefusalCase& c = GetParam();
  SmallDeviceTarget* small = GiveSmallDevice(c);
  ASSERT_NE(small, nullptr);
  small->AddRef();  // kept for the checks below, after the surface may have let go of it

  _di_ID2D1Bitmap before;
  if (c.bitmapBefore) {
    static const BYTE kPixels[4 * 4 * 4] = {};
    TBitmapRows rows;
    rows.topRow = kPixels;
    rows.stride = 16;
    rows.width = 4;
    rows.height = 4;
    rows.bytesPerPixel = 4;
    before = panel_->FD2DCanvas->CreateBitmapFromRows(rows);
    ASSERT_TRUE(before);
  }

  panel_->FBitmap = panel_->FD2DCanvas->CreateBitmap(&picture_);

  EXPECT_EQ(small->refused, 1);
  ID2D1RenderTarget* now = panel_->FD2DCanvas->RenderTarget();
  EXPECT_EQ(panel_->FD2DCanvas->DrawsInSoftware(), c.fallsBack);
  if (c.fallsBack) {
    EXPECT_NE(now, static_cast<ID2D1RenderTarget*>(small)) << "the target was made anew";
    ASSERT_TRUE(panel_->FBitmap) << panel_->FD2DCanvas->LastBitmapError();
    EXPECT_EQ(panel_->FD2DCanvas->LastBitmapResult(), S_OK);
    EXPECT_EQ(panel_->FD2DCanvas->LastBitmapError(), "");
    const D2D1_SIZE_U size = panel_->FBitmap->GetPixelSize();
    EXPECT_EQ(size.width, 5435u);
    EXPECT_EQ(size.height, 3624u);
  } else {
    EXPECT_EQ(now, static_cast<ID2D1RenderTarget*>(small)) << "the target stays";
    EXPECT_FALSE(panel_->FBitmap);
    EXPECT_EQ(panel_->FD2DCanvas->LastBitmapResult(), c.refusal);
    EXPECT_NE(panel_->FD2DCanvas->LastBitmapError().find("5435 x 3624 pixels"), std::string::npos)
        << panel_->FD2DCanvas->LastBitmapError();
  }
  small->Release();

  std::string first;
  EXPECT_EQ(ShownDifferences(c.fallsBack, &first), 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Refusals, SoftwareFallbackTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
