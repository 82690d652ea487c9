#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commands/transitions/transition_mask.h"

namespace aviedit::transitions {
namespace {

// The pixels a mask has switched, as one text per row ('#' switched, '.' not), so that a
// failing comparison shows the picture.
std::vector<std::string> Picture(const TransitionMask& mask) {
  std::vector<std::string> rows;
  for (int y = 0; y < mask.height(); ++y) {
    std::string row;
    for (int x = 0; x < mask.width(); ++x) row += mask.switched(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The masks of transition frames 0 .. length - 1 in order, from one rule.
std::vector<TransitionMask> AllFrames(TransitionKind kind, int width, int height, int length) {
  std::vector<TransitionMask> masks;
  TransitionMask mask(width, height);
  MaskRule rule = MakeMaskRule(kind, width, height, length);
  for (int k = 0; k < length; ++k) {
    rule(mask, k);
    masks.push_back(mask);
  }
  return masks;
}

// The mask of transition frame k, from a fresh rule (the dissolve draws from the
// process-wide generator).
TransitionMask MaskAfterFrame(TransitionKind kind, int width, int height, int length, int k) {
  TransitionMask mask(width, height);
  MaskRule rule = MakeMaskRule(kind, width, height, length);
  for (int i = 0; i <= k; ++i) rule(mask, i);
  return mask;
}

// Pixels switched in `after` but not in `before`.
std::vector<std::pair<int, int>> NewlySwitched(const TransitionMask& before,
                                               const TransitionMask& after) {
  std::vector<std::pair<int, int>> pixels;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      EXPECT_FALSE(before.switched(x, y) && !after.switched(x, y))
          << "switched back at " << x << "," << y;
      if (after.switched(x, y) && !before.switched(x, y)) pixels.emplace_back(x, y);
    }
  }
  return pixels;
}

// Whether every pixel of rows y0 .. y1 and columns x0 .. x1 is switched (or none is).
bool AllSwitched(const TransitionMask& mask, int x0, int x1, int y0, int y1, bool state = true) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (mask.switched(x, y) != state) return false;
    }
  }
  return true;
}

TEST(DissolveTest, DrawsFromSeedZeroXThenY) {
  ResetRandomGenerator();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> draws;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t x = DrawRandomBelow(320);
    draws.emplace_back(x, DrawRandomBelow(240));
  }
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{
      {0, 7}, {275, 48}, {87, 161}, {101, 38}};
  EXPECT_EQ(draws, expected);

  ResetRandomGenerator();
  const TransitionMask first = MaskAfterFrame(TransitionKind::kDissolve, 320, 240, 75, 0);
  for (const auto& [x, y] : expected) {
    EXPECT_TRUE(first.switched(static_cast<int>(x), static_cast<int>(y))) << x << "," << y;
  }
}

TEST(DissolveTest, SwitchesRPlusOneNewPixelsEveryFrame) {
  EXPECT_EQ(DissolveCount(320, 240, 75), 1017);  // round(239 * 319 / 75) = round(1016.55)
  ResetRandomGenerator();
  const auto masks = AllFrames(TransitionKind::kDissolve, 320, 240, 75);
  for (int k = 0; k < 75; ++k) {
    ASSERT_EQ(masks[static_cast<std::size_t>(k)].CountSwitched(), (k + 1) * 1018) << "frame " << k;
    if (k > 0) {
      ASSERT_EQ(
          NewlySwitched(masks[static_cast<std::size_t>(k - 1)], masks[static_cast<std::size_t>(k)])
              .size(),
          1018u);
    }
  }
  EXPECT_EQ(76800 - masks.back().CountSwitched(), 450);
}

TEST(DissolveTest, ASecondRunGoesOnWithTheSequence) {
  ResetRandomGenerator();
  const auto first = Picture(MaskAfterFrame(TransitionKind::kDissolve, 320, 240, 75, 2));
  const auto second = Picture(MaskAfterFrame(TransitionKind::kDissolve, 320, 240, 75, 2));
  EXPECT_NE(first, second);
  ResetRandomGenerator();
  EXPECT_EQ(Picture(MaskAfterFrame(TransitionKind::kDissolve, 320, 240, 75, 2)), first);
}

TEST(DissolveTest, SwitchesWhatIsLeftWhenFewerRemainThanAFrameAsks) {
  // 64 x 48, T = 100: R = 30, 31 pixels a frame, 3,100 asked against 3,072 pixels.
  EXPECT_EQ(DissolveCount(64, 48, 100), 30);
  ResetRandomGenerator();
  const auto masks = AllFrames(TransitionKind::kDissolve, 64, 48, 100);
  EXPECT_EQ(masks[98].CountSwitched(), 99 * 31);
  EXPECT_EQ(masks[99].CountSwitched(), 64 * 48);
}

TEST(DissolveTest, OneFrameSwitchesTheProductPlusOne) {
  ResetRandomGenerator();
  EXPECT_EQ(MaskAfterFrame(TransitionKind::kDissolve, 12, 10, 1, 0).CountSwitched(), 9 * 11 + 1);
}

TEST(ClockHandTest, EightFramesOnSixteenByTwelve) {
  // cx = 8, cy = 6; the angles are 0, 45, 90, ..., 315 degrees.
  const auto masks = AllFrames(TransitionKind::kCircle, 16, 12, 8);
  const TransitionMask none(16, 12);
  EXPECT_TRUE(NewlySwitched(none, masks[0]).empty());
  EXPECT_TRUE(NewlySwitched(masks[1], masks[2]).empty());  // exactly 90 degrees

  std::vector<std::pair<int, int>> row0;
  for (const auto& p : NewlySwitched(masks[0], masks[1])) {
    if (p.second == 0) row0.push_back(p);
  }
  EXPECT_EQ(row0, (std::vector<std::pair<int, int>>{{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
  // Nothing outside the upper-left quadrant while the hand is in it.
  for (const auto& [x, y] : NewlySwitched(none, masks[1])) {
    EXPECT_TRUE(x < 8 && y < 6) << x << "," << y;
  }

  EXPECT_FALSE(AllSwitched(masks[3], 0, 7, 7, 11));
  EXPECT_TRUE(AllSwitched(masks[4], 0, 7, 7, 11));  // 180 degrees: the lower-left quadrant

  row0.clear();
  for (const auto& p : NewlySwitched(masks[6], masks[7])) {
    if (p.second == 0) row0.push_back(p);
  }
  EXPECT_EQ(row0, (std::vector<std::pair<int, int>>{{15, 0}}));

  for (const TransitionMask& mask : masks) {
    EXPECT_TRUE(AllSwitched(mask, 0, 15, 6, 6, false)) << "the centre row switched";
    EXPECT_TRUE(AllSwitched(mask, 8, 8, 0, 5, false)) << "the centre column above switched";
  }
}

TEST(ClockHandTest, FourFramesSwitchOnlyInTheThird) {
  const auto masks = AllFrames(TransitionKind::kCircle, 16, 12, 4);  // 0, 90, 180, 270
  std::vector<std::string> lower_left(12, std::string(16, '.'));
  for (int y = 7; y < 12; ++y) lower_left[static_cast<std::size_t>(y)].replace(0, 8, 8, '#');
  EXPECT_EQ(Picture(masks[1]), Picture(TransitionMask(16, 12)));
  EXPECT_EQ(Picture(masks[2]), lower_left);
  EXPECT_EQ(Picture(masks[3]), lower_left);
}

TEST(ClockHandTest, LeavesTheWedgesBeforeEachQuadrantsEnd) {
  // T = 25 at 320 x 240: the hand's last angles in the quadrants are 86.4, 172.8, 259.2 and
  // 345.6 degrees; pixels just before 90, 180, 270 and 360 stay on the first picture, those
  // well inside a quadrant switch.
  const TransitionMask last = MaskAfterFrame(TransitionKind::kCircle, 320, 240, 25, 24);
  EXPECT_FALSE(last.switched(0, 119));    // about 89.6 degrees
  EXPECT_FALSE(last.switched(158, 239));  // about 179.0
  EXPECT_FALSE(last.switched(319, 121));  // about 269.6
  EXPECT_FALSE(last.switched(161, 0));    // about 359.5
  EXPECT_TRUE(last.switched(0, 0));
  EXPECT_TRUE(last.switched(0, 239));
  EXPECT_TRUE(last.switched(319, 239));
  EXPECT_TRUE(last.switched(319, 0));
  EXPECT_TRUE(last.switched(159, 200));  // the column left of the centre, below it
}

TEST(DiscTest, GrowsByTheStepUntilEveryPixelIsInside) {
  // cx = 160, cy = 120: the farthest pixel, (0, 0), lies 200 from the centre.
  EXPECT_EQ(DiscStep(320, 240, 75), 3);
  const auto masks = AllFrames(TransitionKind::kDisc, 320, 240, 75);
  EXPECT_LT(masks[65].CountSwitched(), 76800);  // radius 198
  EXPECT_EQ(masks[66].CountSwitched(), 76800);  // radius 201

  EXPECT_EQ(DiscStep(320, 240, 25), 8);
  const TransitionMask last = MaskAfterFrame(TransitionKind::kDisc, 320, 240, 25, 24);
  EXPECT_EQ(last.CountSwitched(), 76800 - 1);  // radius 200: (0, 0) is not strictly inside
  EXPECT_FALSE(last.switched(0, 0));

  EXPECT_EQ(DiscStep(320, 240, 400), 0);  // 0.5 rounds to the even 0
  EXPECT_EQ(MaskAfterFrame(TransitionKind::kDisc, 320, 240, 400, 399).CountSwitched(), 0);
}

TEST(DiscTest, IsTheSetStrictlyInsideTheRadius) {
  // Against the rule stated directly, on odd sizes and a step that does not divide evenly.
  for (const auto& [w, h, t] :
       std::vector<std::tuple<int, int, int>>{{37, 23, 7}, {20, 9, 3}, {5, 31, 4}}) {
    const auto masks = AllFrames(TransitionKind::kDisc, w, h, t);
    const std::int64_t step = DiscStep(w, h, t);
    for (int k = 0; k < t; ++k) {
      const double r = static_cast<double>((k + 1) * step);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const double d = std::sqrt(std::pow(x - w / 2, 2) + std::pow(y - h / 2, 2));
          ASSERT_EQ(masks[static_cast<std::size_t>(k)].switched(x, y), r > d)
              << w << "x" << h << " T " << t << " frame " << k << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(WipeTest, OneBandFromTheLeftNeverTheTopRow) {
  EXPECT_EQ(WipeStep(TransitionKind::kWipe, 320, 75), 4);
  const auto masks = AllFrames(TransitionKind::kWipe, 320, 240, 75);
  EXPECT_EQ(masks[0].CountSwitched(), 0);
  EXPECT_TRUE(AllSwitched(masks[1], 0, 3, 1, 239));
  EXPECT_TRUE(AllSwitched(masks[1], 4, 319, 1, 239, false));
  EXPECT_TRUE(AllSwitched(masks[74], 0, 295, 1, 239));
  EXPECT_TRUE(AllSwitched(masks[74], 296, 319, 0, 239, false));
  EXPECT_TRUE(AllSwitched(masks[74], 0, 319, 0, 0, false));

  EXPECT_EQ(WipeStep(TransitionKind::kWipe, 320, 70), 5);
  const auto seventy = AllFrames(TransitionKind::kWipe, 320, 240, 70);
  EXPECT_FALSE(AllSwitched(seventy[63], 0, 319, 1, 239));
  for (int k = 64; k < 70; ++k) {
    EXPECT_TRUE(AllSwitched(seventy[static_cast<std::size_t>(k)], 0, 319, 1, 239)) << k;
    EXPECT_TRUE(AllSwitched(seventy[static_cast<std::size_t>(k)], 0, 319, 0, 0, false)) << k;
  }
}

TEST(WipeTest, TwoBandsTheRightOneNarrower) {
  EXPECT_EQ(WipeStep(TransitionKind::kWipeSides, 320, 75), 2);
  const auto masks = AllFrames(TransitionKind::kWipeSides, 320, 240, 75);
  for (const int k : {1, 10, 74}) {
    const TransitionMask& mask = masks[static_cast<std::size_t>(k)];
    // Left band 0 .. 2k - 1, right band 321 - 2k .. 319.
    EXPECT_TRUE(AllSwitched(mask, 0, 2 * k - 1, 1, 239)) << k;
    EXPECT_TRUE(AllSwitched(mask, 2 * k, 320 - 2 * k, 0, 239, false)) << k;
    EXPECT_TRUE(AllSwitched(mask, 321 - 2 * k, 319, 1, 239)) << k;
    EXPECT_TRUE(AllSwitched(mask, 0, 319, 0, 0, false)) << k;
  }
  // At the end the strip 148 .. 172 (25 columns) still shows the first picture.
  EXPECT_EQ(masks[74].CountSwitched(), (320 - 25) * 239);
}

TEST(WipeTest, AStepThatRoundsToZeroSwitchesNothing) {
  const std::vector<std::pair<TransitionKind, int>> cases{{TransitionKind::kWipe, 640},
                                                          {TransitionKind::kWipe, 700},
                                                          {TransitionKind::kWipeSides, 320},
                                                          {TransitionKind::kWipeSides, 400}};
  for (const auto& [kind, t] : cases) {
    EXPECT_EQ(WipeStep(kind, 320, t), 0) << t;
    EXPECT_EQ(MaskAfterFrame(kind, 320, 24, t, t - 1).CountSwitched(), 0) << t;
  }
}

}  // namespace
}  // namespace aviedit::transitions
