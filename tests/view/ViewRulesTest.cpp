// The view rules on plain values: mouse-event sequences against the view fields,
// client sizes against the frame transform, and a frame against its commands.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RecordingRenderTarget.h"
#include "ViewRules.h"

namespace {

// The panel's view fields, as a plain value.
struct View {
  // The rules are called with this struct and with the real panel alike, so the fields are found
  // by name and must keep the panel's names.
  D2D_SIZE_F FScale{};
  D2D_POINT_2F FOffset{};
  bool FDragging = false;
  TPoint FLastPos;
};

// A plain View has scale zero, and drags divide by the scale, so drag tests start from scale one.
View Defaults() {
  View v;
  v.FScale = {1.0f, 1.0f};
  return v;
}

// One mouse event as the panel and the form see it.
struct Event {
  enum Kind { Down, Up, Move } kind;
  int x = 0;
  int y = 0;
  LPARAM raw = 0;  // used instead of (x, y) for a Move when non-zero
};

Event Down(int x, int y) { return {Event::Down, x, y}; }
Event Up() { return {Event::Up}; }
Event Move(int x, int y) { return {Event::Move, x, y}; }
// Takes the packed coordinates as a window message carries them, x in the low 16 bits and y in the
// next 16.
Event RawMove(LPARAM lParam) { return {Event::Move, 0, 0, lParam}; }

// Plays the events; returns how many moves asked for a repaint.
int Play(View& v, const std::vector<Event>& events) {
  int repaints = 0;
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::Down:
        ViewRules::DragBegin(v, e.x, e.y);
        break;
      case Event::Up:
        ViewRules::DragEnd(v);
        break;
      case Event::Move:
        // MAKELPARAM keeps the low 16 bits of each coordinate, so a y of -4 travels as 0xFFFC and
        // the rule has to restore the sign.
        if (ViewRules::DragMove(v, e.raw ? e.raw : MAKELPARAM(e.x, e.y))) ++repaints;
        break;
    }
  }
  return repaints;
}

// The offset, drag flag, last position and repaint count are the values expected after the whole
// sequence, not after each event.
struct DragCase {
  const char* name;
  D2D_SIZE_F scale;
  std::vector<Event> events;
  D2D_POINT_2F offset;
  bool dragging;
  TPoint lastPos;
  int repaints;
};

// Found by googletest through its name, so a failure shows the case's name instead of the raw
// bytes of the struct.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragTest, FieldsAfterEvents) {
  const DragCase& c = GetParam();
  View v = Defaults();
  v.FScale = c.scale;
  const int repaints = Play(v, c.events);
  EXPECT_FLOAT_EQ(v.FOffset.x, c.offset.x);
  EXPECT_FLOAT_EQ(v.FOffset.y, c.offset.y);
  EXPECT_EQ(v.FDragging, c.dragging);
  EXPECT_EQ(v.FLastPos, c.lastPos);
  EXPECT_EQ(repaints, c.repaints);
  EXPECT_FLOAT_EQ(v.FScale.width, c.scale.width) << "no rule changes the scale";
}

// Each move during a drag adds (position - last position) / scale to the offset and then becomes
// the last position. LeftOfPanelIsNegative: 0xFFFB is -5, and -5 - 10 = -15. AbovePanelIsNegative:
// the high word 0xFFF6 is -10, and -10 - 20 = -30. SecondPressMovesAnchorOnly: 410 is measured
// from 400, not 100, giving 10. AnisotropicScale: 3 / 0.5 = 6 and 8 / 4 = 2. The far cases press
// again before every move because an offset such as 60000 exceeds what one signed 16-bit
// coordinate can express.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DragTest,
    ::testing::Values(
        DragCase{"DragRightAndUp", {1, 1}, {Down(100, 100), Move(130, 90)}, {30, -10}, true, {130, 90}, 1},
        DragCase{"ReleaseEndsDrag",
                 {1, 1},
                 {Down(100, 100), Move(130, 90), Up(), Move(500, 500)},
                 {30, -10},
                 false,
                 {130, 90},
                 1},
        DragCase{"IdleMovesChangeNothing",
                 {1, 1},
                 {Move(10, 10), Move(300, -4), RawMove(0x7FFF7FFF)},
                 {0, 0},
                 false,
                 {0, 0},
                 0},
        DragCase{"LeftOfPanelIsNegative",
                 {1, 1},
                 {Down(10, 20), RawMove(MAKELPARAM(0xFFFB, 20))},
                 {-15, 0},
                 true,
                 {-5, 20},
                 1},
        DragCase{"AbovePanelIsNegative",
                 {1, 1},
                 {Down(10, 20), RawMove(static_cast<LPARAM>(0xFFF6000Au))},
                 {0, -30},
                 true,
                 {10, -10},
                 1},
        DragCase{"PackingTruncatesLikeTheWindowSystem",
                 {1, 1},
                 {Down(0, 0), Move(-32768, 32767)},
                 {-32768, 32767},
                 true,
                 {-32768, 32767},
                 1},
        DragCase{"SecondPressMovesAnchorOnly",
                 {1, 1},
                 {Down(100, 100), Down(400, 300), Move(410, 300)},
                 {10, 0},
                 true,
                 {410, 300},
                 1},
        DragCase{
            "DoubleClickWithoutMove", {1, 1}, {Down(50, 50), Up(), Down(50, 50), Up()}, {0, 0}, false, {50, 50}, 0},
        DragCase{"UpWhileAnotherButtonHeldEndsDrag",
                 {1, 1},
                 {Down(0, 0), Down(0, 0), Move(5, 5), Up(), Move(50, 50)},
                 {5, 5},
                 false,
                 {5, 5},
                 1},
        DragCase{"FarAwayAndBack",
                 {1, 1},
                 {Down(0, 0), Move(30000, 30000), Down(0, 0), Move(30000, 30000), Down(0, 0), Move(-30000, -30000),
                  Down(0, 0), Move(-30000, -30000)},
                 {0, 0},
                 true,
                 {-30000, -30000},
                 4},
        DragCase{"UnclampedFarAway",
                 {1, 1},
                 {Down(0, 0), Move(20000, 0), Down(0, 0), Move(20000, 0), Down(0, 0), Move(20000, 0)},
                 {60000, 0},
                 true,
                 {20000, 0},
                 3},
        DragCase{"DoubleScaleHalvesMovement", {2, 2}, {Down(100, 100), Move(130, 90)}, {15, -5}, true, {130, 90}, 1},
        DragCase{"AnisotropicScale", {0.5f, 4}, {Down(0, 0), Move(3, 8)}, {6, 2}, true, {3, 8}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares with EXPECT_EQ because EXPECT_FLOAT_EQ tolerates a few units in the last place and
// would hide a different rounding. Thirds are used because they have no exact binary form.
TEST(DragMoveTest, ResultIsRoundedToSinglePrecision) {
  View v = Defaults();
  v.FScale = {3.0f, 3.0f};
  ViewRules::DragBegin(v, 0, 0);
  ViewRules::DragMove(v, MAKELPARAM(1, 2));
  EXPECT_EQ(v.FOffset.x, static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(v.FOffset.y, static_cast<float>(2.0 / 3.0));
}

// The expected matrix is listed as _11, _12, _21, _22, _31, _32, so the last two numbers are the
// translation.
struct TransformCase {
  const char* name;
  D2D_SIZE_F scale;
  D2D_POINT_2F offset;
  int width, height;
  D2D_MATRIX_3X2_F expected;
};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class TransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformTest, Matrix) {
  const TransformCase& c = GetParam();
  View v;
  v.FScale = c.scale;
  v.FOffset = c.offset;
  const D2D_MATRIX_3X2_F m = ViewRules::FrameTransform(v, c.width, c.height);
  EXPECT_FLOAT_EQ(m._11, c.expected._11);
  EXPECT_FLOAT_EQ(m._12, c.expected._12);
  EXPECT_FLOAT_EQ(m._21, c.expected._21);
  EXPECT_FLOAT_EQ(m._22, c.expected._22);
  EXPECT_FLOAT_EQ(m._31, c.expected._31);
  EXPECT_FLOAT_EQ(m._32, c.expected._32);
}

// The translation is scale * (offset - centre) + centre, with the centre halved as an integer.
// ScaleAfterTranslate has its centre at (50, 40): 2 * (10 - 50) + 50 = -30 and 0.5 * (20 - 40) +
// 40 = 30. NegativeClientTruncatesTowardZero has its centre at (-1, -2), giving 2 * 1 - 1 = 1 and
// 2 * 2 - 2 = 2; rounding down would make the first one 2.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TransformTest,
    ::testing::Values(TransformCase{"DefaultsAreIdentity", {1, 1}, {0, 0}, 667, 552, {1, 0, 0, 1, 0, 0}},
                      TransformCase{"OffsetOnly", {1, 1}, {30, -10}, 667, 552, {1, 0, 0, 1, 30, -10}},
                      // cx = 667 div 2 = 333 (not 333.5): 333 - 2*333 = -333.
                      TransformCase{"OddWidthCentreTruncates", {2, 2}, {0, 0}, 667, 553, {2, 0, 0, 2, -333, -276}},
                      TransformCase{
                          "ScaleAfterTranslate", {2, 0.5f}, {10, 20}, 100, 80, {2, 0, 0, 0.5f, 20 - 50, 10 + 20}},
                      TransformCase{"EmptyClient", {2, 2}, {1, 1}, 0, 0, {2, 0, 0, 2, 2, 2}},
                      TransformCase{"NegativeClientTruncatesTowardZero", {2, 2}, {0, 0}, -3, -5, {2, 0, 0, 2, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransformTest, PicturePointLandsWhereTheRuleSays) {
  // A picture point (px, py) lands at (sx*(px + tx - cx) + cx, sy*(py + ty - cy) + cy).
  View v;
  // Scales and offsets differ between the axes, so a rule that mixed up x and y would fail here.
  v.FScale = {1.5f, 3.0f};
  v.FOffset = {-7.25f, 12.5f};
  const D2D_MATRIX_3X2_F m = ViewRules::FrameTransform(v, 401, 300);
  // The centre of a width of 401 is 200, not 200.5, because the division drops the half.
  const float cx = 200, cy = 150;
  for (const D2D_POINT_2F p : {D2D_POINT_2F{0, 0}, D2D_POINT_2F{5435, 3624}, D2D_POINT_2F{-3, 17}}) {
    // Direct2D multiplies a row vector by the matrix, so x uses the first column and the
    // translation sits in the third row.
    const float x = p.x * m._11 + p.y * m._21 + m._31;
    const float y = p.x * m._12 + p.y * m._22 + m._32;
    EXPECT_NEAR(x, 1.5f * (p.x - 7.25f - cx) + cx, 1e-3f);
    // The farthest point lands near y = 10609.5, where neighbouring floats are about 0.00098
    // apart, so the tolerance allows roughly one step.
    EXPECT_NEAR(y, 3.0f * (p.y + 12.5f - cy) + cy, 1e-3f);
  }
}

// DrawFrame issues only the drawing commands; BeginDraw and EndDraw are left to its caller, as the
// expected list shows.
TEST(FrameTest, ClearSetTransformDrawInOrder) {
  DelphiInterface<RecordingRenderTarget> target =
      DelphiInterface<RecordingRenderTarget>::Attach(new RecordingRenderTarget);
  const D2D_MATRIX_3X2_F m{1, 0, 0, 1, 30, -10};
  auto* bitmap = reinterpret_cast<ID2D1Bitmap*>(0x1234);  // only its identity is recorded
  ViewRules::DrawFrame(*target, m, bitmap);

  ASSERT_EQ(target->Names(), (std::vector<std::string>{"Clear", "SetTransform", "DrawBitmap"}));
  const auto& clear = target->commands[0];
  EXPECT_EQ(clear.color.r, 1.0f);
  EXPECT_EQ(clear.color.g, 1.0f);
  EXPECT_EQ(clear.color.b, 1.0f);
  EXPECT_EQ(clear.color.a, 1.0f);
  EXPECT_EQ(target->commands[1].transform._31, 30.0f);
  EXPECT_EQ(target->commands[1].transform._32, -10.0f);
  const auto& draw = target->commands[2];
  EXPECT_EQ(draw.bitmap, bitmap);
  // With no destination or source rectangle Direct2D draws the whole bitmap at its own size from
  // the origin, so the transform alone decides where the picture lands.
  EXPECT_FALSE(draw.hasDestination);
  EXPECT_FALSE(draw.hasSource);
  EXPECT_EQ(draw.opacity, 1.0f);
  EXPECT_EQ(draw.interpolation, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
}

// The device refused the picture: the frame is the white panel and nothing is drawn.
TEST(FrameTest, WithoutABitmapOnlyWhite) {
  DelphiInterface<RecordingRenderTarget> target =
      DelphiInterface<RecordingRenderTarget>::Attach(new RecordingRenderTarget);
  ViewRules::DrawFrame(*target, D2D_MATRIX_3X2_F{1, 0, 0, 1, 30, -10}, nullptr);

  // The transform is still set without a bitmap; only the draw is left out, so a null bitmap is
  // valid input.
  ASSERT_EQ(target->Names(), (std::vector<std::string>{"Clear", "SetTransform"}));
  EXPECT_EQ(target->commands[0].color.r, 1.0f);
  EXPECT_EQ(target->commands[0].color.g, 1.0f);
  EXPECT_EQ(target->commands[0].color.b, 1.0f);
}

// Red is the lowest byte: 0x804020 gives red 0x20, green 0x40 and blue 0x80, each divided by 255,
// so red is about 0.125 and blue about 0.502. Alpha is one although the top byte of the input is
// zero. GrabClientArea's pixels have red and blue the other way round.
TEST(FrameTest, ColourBytesAreRedGreenBlueFromLowToHigh) {
  const D2D1_COLOR_F c = ViewRules::ColorF(0x804020);
  EXPECT_FLOAT_EQ(c.r, 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0x80 / 255.0f);
  EXPECT_EQ(c.a, 1.0f);
}

}  // namespace
