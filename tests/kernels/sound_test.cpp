// The sample position rule and the sound cross-fade.

#include <gtest/gtest.h>

#include <vector>

#include "kernels/sound_mix.h"
#include "kernels/sound_position.h"

namespace aviedit {
namespace {

TEST(SamplePosition, RoundsTheExactFractionWithHalvesToEven) {
  struct Case {
    std::int64_t n;
    SamplesPerFrame per_frame;
    std::uint64_t sample;
  };
  const Case cases[] = {
      {0, {48000, 25}, 0},
      {25, {48000, 25}, 48000},
      {7, {44100, 25}, 12348},
      {1, {5, 2}, 2},  // 2.5: to the even 2
      {3, {5, 2}, 8},  // 7.5: to the even 8
      {1, {7, 3}, 2},  // 2.33
      {2, {7, 3}, 5},  // 4.67
      // 29.97 frames a second at 48 kHz: 1601.6 samples a frame.
      {1, {48000ull * 1001, 30000}, 1602},
      {5, {48000ull * 1001, 30000}, 8008},
      // A product far past 64 bits.
      {2147483647, {192000ull * 4294967295ull, 4294967295ull}, 412316860224000ull},
      {-3, {48000, 25}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SamplePosition(c.n, c.per_frame), c.sample) << c.n;
  }
}

TEST(SamplePosition, ThePlayedRateKeepsTheSoundWithFramesShownAt25ASecond) {
  EXPECT_EQ(PlayedSampleRate({48000, 25}), 48000u);
  EXPECT_EQ(PlayedSampleRate({48000, 30}), 40000u);
  EXPECT_EQ(PlayedSampleRate({48000ull * 1001, 30000}), 40040u);
  EXPECT_EQ(PlayedSampleRate({44100ull * 1001, 30000}), 36787u);  // 36786.75
  AviStreamHeader video;
  video.dwRate = 30000;
  video.dwScale = 1001;
  SoundFormat sound;
  sound.samples_per_second = 48000;
  EXPECT_EQ(SoundTimeline(video, sound), (SamplesPerFrame{48000ull * 1001, 30000}));
  video.dwScale = 0;  // no rate: 25 a second
  EXPECT_EQ(SoundTimeline(video, sound), (SamplesPerFrame{48000, 25}));
}

SoundFormat Pcm(std::uint16_t channels, std::uint16_t bits) {
  SoundFormat f;
  f.format_tag = 1;
  f.channels = channels;
  f.bits_per_sample = bits;
  f.block_align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
  return f;
}

TEST(CrossFadeSamples, MixesEachValueLinearlyWithHalvesToEven) {
  // 8-bit unsigned mono over a fade of 4 samples, the second half of it.
  const std::vector<std::uint8_t> a{0, 255};
  const std::vector<std::uint8_t> b{255, 0};
  std::vector<std::uint8_t> out(2);
  CrossFadeSamples(a, b, Pcm(1, 8), 2, 4, out);
  // i = 2: (0 x 2 + 255 x 2) / 4 = 127.5 -> 128; i = 3: (255 x 1 + 0) / 4 = 63.75 -> 64.
  EXPECT_EQ(out, (std::vector<std::uint8_t>{128, 64}));

  // 16-bit signed stereo: the channels mix apart, negative values round as exact fractions.
  const auto s16 = [](std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(u),
                                     static_cast<std::uint8_t>(u >> 8)};
  };
  std::vector<std::uint8_t> a2, b2;
  for (const auto& v : {s16(-32768), s16(3)}) a2.insert(a2.end(), v.begin(), v.end());
  for (const auto& v : {s16(32767), s16(-4)}) b2.insert(b2.end(), v.begin(), v.end());
  std::vector<std::uint8_t> out2(4);
  CrossFadeSamples(a2, b2, Pcm(2, 16), 1, 2, out2);
  // i = 1 of 2: (-32768 + 32767) / 2 = -0.5 -> 0; (3 - 4) / 2 = -0.5 -> 0.
  EXPECT_EQ(out2, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  CrossFadeSamples(a2, b2, Pcm(2, 16), 0, 2, out2);
  EXPECT_EQ(out2, a2);  // the fade's first sample is the first sound alone

  // 24-bit: three bytes a value, the sign in the top one.
  const std::vector<std::uint8_t> a3{0x00, 0x00, 0x80};  // -8388608
  const std::vector<std::uint8_t> b3{0xFF, 0xFF, 0x7F};  // 8388607
  std::vector<std::uint8_t> out3(3);
  CrossFadeSamples(a3, b3, Pcm(1, 24), 3, 4, out3);
  // (-8388608 + 3 x 8388607) / 4 = 4194303.25 -> 4194303 = 0x3FFFFF.
  EXPECT_EQ(out3, (std::vector<std::uint8_t>{0xFF, 0xFF, 0x3F}));
}

}  // namespace
}  // namespace aviedit
