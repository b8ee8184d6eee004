// Sizes that follow changes of pixel density: scaled by the form resource's rule
// (truncated towards zero), and back at a density they were at before, exactly the size
// they had there, however the rounding went in between; a size set in between is
// scaled from its new value.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "TControl.h"
#include "TScaledSize.h"

namespace {

using Vcl::TScaledSize;

struct Journey {
  const char* name;
  int start;               // at 96 DPI
  std::vector<int> ppis;   // the densities visited, in order
  std::vector<int> sizes;  // the size at each
};

void PrintTo(const Journey& j, std::ostream* os) { *os << j.name; }

class ScaledSizeJourney : public ::testing::TestWithParam<Journey> {};

TEST_P(ScaledSizeJourney, GivesEachDensitysSizeAndTheStartingSizeBackAt96) {
  const Journey& j = GetParam();
  TScaledSize scaled;
  int size = j.start, ppi = 96;
  for (std::size_t i = 0; i < j.ppis.size(); ++i) {
    size = scaled.Rescale(size, j.ppis[i], ppi);
    ppi = j.ppis[i];
    EXPECT_EQ(size, j.sizes[i]) << "at step " << i << ", " << ppi << " DPI";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Densities, ScaledSizeJourney,
    ::testing::Values(
        // 19 * 1.5 = 28.5 is 28; 28 back at 96 would be 18 if scaled from 28.
        Journey{"StatusBarVia144", 19, {144, 96}, {28, 19}},
        Journey{"NotebookVia144And192", 245, {144, 192, 144, 96, 120, 96}, {367, 490, 367, 245, 306, 245}},
        Journey{"FontHeightVia144", -11, {144, 96, 192, 96}, {-16, -11, -22, -11}},
        Journey{"ThroughManyDensities", 571, {120, 144, 168, 192, 144, 120, 96}, {713, 856, 999, 1142, 856, 713, 571}},
        Journey{"ZeroStaysZero", 0, {144, 96}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaledSize, ASizeSetInBetweenIsScaledFromItsNewValue) {
  TScaledSize scaled;
  int size = scaled.Rescale(19, 144, 96);
  ASSERT_EQ(size, 28);
  size = 40;  // set from outside at 144 DPI
  EXPECT_EQ(scaled.Rescale(size, 96, 144), 26);
  EXPECT_EQ(scaled.Rescale(26, 144, 96), 40) << "back at 144 DPI, the size set there";
}

TEST(ScaledSize, StaysWithinTheIntegerRange) {
  TScaledSize scaled;
  EXPECT_EQ(scaled.Rescale(32767, 96 * 100000, 1), std::numeric_limits<int>::max());
  TScaledSize negative;
  EXPECT_EQ(negative.Rescale(-32768, 96 * 100000, 1), std::numeric_limits<int>::min());
}

// A long run of changes whose factors never cancel keeps giving sizes by the rule from
// the last one, and never overflows.
TEST(ScaledSize, ALongRunOfChangesThatNeverCancel) {
  TScaledSize scaled;
  int size = 1000, ppi = 96;
  for (int i = 0; i < 200; ++i) {
    const int next = i % 2 ? 97 : 101;
    const int expected = static_cast<int>(static_cast<long long>(size) * next / ppi);
    const int got = scaled.Rescale(size, next, ppi);
    ASSERT_GE(got, expected - 1) << "step " << i;
    ASSERT_LE(got, expected + 1) << "step " << i;
    size = got;
    ppi = next;
  }
}

// A control's bounds and font, taken to 144 DPI and back, are what they were.
TEST(ScaledSize, AControlTakenToAnotherDensityAndBackIsAsItWas) {
  Vcl::TControl control(nullptr);
  control.SetBounds(3, 7, 245, 19);
  control.Font().Height = -11;
  control.ChangeScale(144, 96);
  EXPECT_EQ(control.Left(), 4);
  EXPECT_EQ(control.Top(), 10);
  EXPECT_EQ(control.Width(), 367);
  EXPECT_EQ(control.Height(), 28);
  EXPECT_EQ(control.Font().Height, -16);
  control.ChangeScale(96, 144);
  EXPECT_EQ(control.Left(), 3);
  EXPECT_EQ(control.Top(), 7);
  EXPECT_EQ(control.Width(), 245);
  EXPECT_EQ(control.Height(), 19);
  EXPECT_EQ(control.Font().Height, -11);
}

}  // namespace
