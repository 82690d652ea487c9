#include "commands/captions/caption_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "caption_support.h"
#include "commands/core/dialog_inputs.h"
#include "drawing/image_surface.h"
#include "support/fixtures.h"

namespace aviedit::captions {
namespace {

using aviedit::testing::FlatFrame;
using aviedit::testing::PatternFrame;
using aviedit::testing::PlainCaption;
using aviedit::testing::SurfaceExtent;

const std::string kHello = "Hello";
const std::string kLong = "The quick brown fox jumps over the lazy dog, twice over";
const std::string kHungarian = "\xC5\x91\xC5\xB1\xC3\xA1\xC3\xA9 \xC5\x90\xC5\xB0\xC3\x81\xC3\x89";

Font MakeFont(std::string family, int points, Rgb colour, bool bold = false, bool italic = false,
              bool underline = false, bool strike_out = false) {
  Font f;
  f.family = std::move(family);
  f.point_size = points;
  f.colour = colour;
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  f.strike_out = strike_out;
  return f;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom included
  bool empty() const { return right < 0; }
};

// The pixels where `after` differs from `before`.
Box ChangedBox(const FrameBuffer& before, const FrameBuffer& after) {
  Box box;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      if (std::equal(before.pixel(x, y), before.pixel(x, y) + 3, after.pixel(x, y))) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The painter that the work uses draws exactly what the drawing surface gives when the
// frame is drawn at (0, 80), the text over it and the frame read back: over fonts, styles,
// colours, texts and positions on every side of the frame and beyond it. The frame is 61
// pixels wide, so its rows are not a multiple of 4 bytes.
TEST(CaptionPainter, DrawsWhatTheDrawingSurfaceGives) {
  const FrameBuffer frame = PatternFrame(61, 37, 3);
  const std::vector<Font> fonts = {
      Font{}, MakeFont("DejaVu Serif", 14, {200, 30, 90}, true, true),
      MakeFont("MS Sans Serif", 8, {255, 255, 255}, false, false, true, true),
      MakeFont("DejaVu Sans Mono", 20, {0, 255, 0}, false, true)};
  const std::vector<std::string> texts = {kHello, "Wjgy|{}", kHungarian, kLong, ""};
  int drawn = 0;
  for (const Font& font : fonts) {
    CaptionPainter painter(font);
    for (const std::string& text : texts) {
      const TextSize extent = SurfaceExtent(font, text);
      ASSERT_EQ(painter.TextExtent(text).width, extent.width) << text;
      ASSERT_EQ(painter.TextExtent(text).height, extent.height) << text;
      const std::vector<std::pair<int, int>> places = {{10, 90},
                                                       {0, 80},
                                                       {-7, 75},
                                                       {50, 110},
                                                       {5, 80 + 37 - 4},
                                                       {-extent.width + 3, 95},
                                                       {58, 100},
                                                       {0, 80 - extent.height},
                                                       {-extent.width, 90},
                                                       {61, 90},
                                                       {5, 80 + 37},
                                                       {-300, 90},
                                                       {1000000, 90},
                                                       {5, -1000000}};
      for (const auto& [x, y] : places) {
        SCOPED_TRACE(font.family + " " + std::to_string(font.point_size) + " '" + text + "' at " +
                     std::to_string(x) + "," + std::to_string(y));
        FrameBuffer fast = frame;
        painter.Draw(fast, x, y - kFrameTop, text);
        ASSERT_EQ(fast, PlainCaption(frame, font, x, y, text));
        if (!(fast == frame)) ++drawn;
      }
    }
  }
  EXPECT_GT(drawn, 50);  // most places reach the frame: the comparison is not of blanks
}

// x = 10, y = 90 is frame column 10, row 10: the same as drawing the text straight onto
// the frame there.
TEST(CaptionPainter, SurfacePositionIsFramePositionPlus80Rows) {
  const FrameBuffer frame = FlatFrame(80, 40, 10, 20, 30);
  const Font font;
  FrameBuffer captioned = frame;
  CaptionPainter(font).Draw(captioned, 10, 90 - kFrameTop, kHello);

  ImageSurface direct(80, 40);
  direct.SetFont(font);
  direct.DrawPicture(0, 0, frame);
  direct.DrawText(10, 10, kHello);
  EXPECT_EQ(captioned, direct.ReadRect(0, 0, 80, 40));

  const TextSize extent = SurfaceExtent(font, kHello);
  const Box box = ChangedBox(frame, captioned);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 10);
  EXPECT_LE(box.left, 12);  // the H's stem stands at the left edge of its cell
  EXPECT_GE(box.top, 10);
  EXPECT_LT(box.right, 10 + extent.width);
  EXPECT_LT(box.bottom, 10 + extent.height);
}

// The caption is in the font's colour and every other pixel keeps the frame's colour,
// also between the strokes inside the text's box.
TEST(CaptionPainter, OnlyGlyphPixelsTakeTheFontColour) {
  const FrameBuffer frame = PatternFrame(96, 40, 1);
  const Rgb colour{12, 200, 77};
  FrameBuffer captioned = frame;
  CaptionPainter(MakeFont("MS Sans Serif", 12, colour)).Draw(captioned, 4, 8, "Hello ODB");
  int ink = 0, kept_inside = 0;
  const Box box = ChangedBox(frame, captioned);
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const std::uint8_t* p = captioned.pixel(x, y);
      if (std::equal(p, p + 3, frame.pixel(x, y))) {
        if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) ++kept_inside;
        continue;
      }
      ++ink;
      ASSERT_EQ(p[0], colour.blue);
      ASSERT_EQ(p[1], colour.green);
      ASSERT_EQ(p[2], colour.red);
    }
  }
  EXPECT_GT(ink, 40);
  EXPECT_GT(kept_inside, ink);  // the counters of O, D and B and the gaps between letters
}

TEST(CaptionPainter, TextOutsideTheFrameOrEmptyLeavesItAsItWas) {
  const FrameBuffer frame = PatternFrame(64, 30, 2);
  const Font font;
  const TextSize extent = SurfaceExtent(font, kHello);
  CaptionPainter painter(font);
  for (const auto& [x, y, text] : std::vector<std::tuple<int, int, std::string>>{
           {10, 80 - extent.height, kHello},  // wholly above the frame
           {10, 80 + 30, kHello},             // wholly below it
           {64, 90, kHello},                  // wholly right of it
           {10, 90, ""}}) {
    FrameBuffer captioned = frame;
    painter.Draw(captioned, x, y - kFrameTop, text);
    EXPECT_EQ(captioned, frame) << x << "," << y << " '" << text << "'";
  }
}

// A text wider than the frame is cut at the right edge, one reaching below the bottom row
// at the bottom edge: the ink runs up to both edges and nothing else breaks.
TEST(CaptionPainter, TextIsCutAtTheFrameEdges) {
  const FrameBuffer frame = FlatFrame(40, 20, 0, 0, 0);
  FrameBuffer captioned = frame;
  CaptionPainter(MakeFont("MS Sans Serif", 14, {255, 255, 255}))
      .Draw(captioned, 2, 9, "MMMMMMMMMMMM");
  const Box box = ChangedBox(frame, captioned);
  EXPECT_EQ(box.right, 39);
  EXPECT_EQ(box.bottom, 19);
}

}  // namespace
}  // namespace aviedit::captions

namespace aviedit::captions {
namespace {

bool IsColour(const FrameBuffer& frame, int x, int y, Rgb c) {
  const std::uint8_t* p = frame.pixel(x, y);
  return p[0] == c.blue && p[1] == c.green && p[2] == c.red;
}

// Every pixel within the outline of a text pixel that is not text takes the outline colour,
// and with a shadow every pixel the text or outline casts it on; nothing else moves.
TEST(CaptionEdges, OutlineAndShadowFollowTheirRule) {
  const Rgb yellow{255, 255, 0};
  const Rgb blue{0, 0, 255};
  const Font font = MakeFont("DejaVu Sans", 12, yellow, true);
  const FrameBuffer ground = FlatFrame(90, 40, 0, 255, 255);  // yellow too: text alone vanishes
  FrameBuffer plain = FlatFrame(90, 40, 10, 20, 30);
  CaptionPainter(font).Draw(plain, 8, 6, "Kedd yg|");
  struct Case {
    CaptionEdge edge;
    Rgb outline;
  };
  for (const Case& c : {Case{{1, std::nullopt, 0}, Rgb{0, 0, 0}}, Case{{3, blue, 0}, blue},
                        Case{{2, std::nullopt, 2}, Rgb{0, 0, 0}}, Case{{0, blue, 1}, blue}}) {
    SCOPED_TRACE(::testing::Message() << c.edge.outline << " " << c.edge.shadow);
    FrameBuffer edged = ground;
    CaptionPainter(font, c.edge).Draw(edged, 8, 6, "Kedd yg|");
    const auto text = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < 90 && y < 40 && IsColour(plain, x, y, yellow);
    };
    const int r = c.edge.outline;
    const auto outlined = [&](int x, int y) {
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          if (dx * dx + dy * dy <= r * r && text(x + dx, y + dy)) return true;
        }
      }
      return false;
    };
    int edge_pixels = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 90; ++x) {
        const int s = c.edge.shadow;
        const bool edge = !text(x, y) && (outlined(x, y) || (s > 0 && outlined(x - s, y - s)));
        if (text(x, y)) {
          ASSERT_TRUE(IsColour(edged, x, y, yellow)) << x << "," << y;
        } else if (edge) {
          ASSERT_TRUE(IsColour(edged, x, y, c.outline)) << x << "," << y;
          ++edge_pixels;
        } else {
          ASSERT_TRUE(std::equal(ground.pixel(x, y), ground.pixel(x, y) + 3, edged.pixel(x, y)))
              << x << "," << y;
        }
      }
    }
    EXPECT_GT(edge_pixels, 20);
  }
}

// Glyphs just outside the frame still cast their outline into it: a cut caption is the
// frame's part of the caption drawn on a wider frame.
TEST(CaptionEdges, GlyphsOutsideTheFrameOutlineIntoIt) {
  const Font font = MakeFont("DejaVu Sans", 12, Rgb{250, 250, 250});
  const CaptionEdge edge{3, std::nullopt, 2};
  FrameBuffer wide = FlatFrame(100, 40, 40, 80, 120);
  CaptionPainter(font, edge).Draw(wide, 3, 4, "Wide text");
  for (const int cut : {5, 6, 8, 11}) {
    FrameBuffer narrow = FlatFrame(100 - cut, 40, 40, 80, 120);
    CaptionPainter(font, edge).Draw(narrow, 3 - cut, 4, "Wide text");
    for (int y = 0; y < 40; ++y) {
      ASSERT_TRUE(std::equal(narrow.row(y), narrow.row(y) + 3 * (100 - cut), wide.row(y) + 3 * cut))
          << "cut " << cut << " row " << y;
    }
  }
}

// One channel blended by hand: text over what lies under it, rounded to the nearest.
TEST(CaptionAntialias, TheBlendRoundsToTheNearest) {
  struct Case {
    int text, under, coverage, blended;
  };
  for (const Case& c : std::vector<Case>{{1, 0, 127, 0},  // 0.498
                                         {1, 0, 128, 1},  // 0.502
                                         {0, 1, 127, 1},
                                         {0, 1, 128, 0},
                                         {255, 0, 255, 255},
                                         {200, 100, 0, 100},
                                         {200, 100, 1, 100},     // 100.39
                                         {200, 100, 2, 101},     // 100.78
                                         {10, 250, 200, 62}}) {  // 61.76
    EXPECT_EQ(BlendChannel(static_cast<std::uint8_t>(c.text), static_cast<std::uint8_t>(c.under),
                           static_cast<std::uint8_t>(c.coverage)),
              c.blended)
        << c.text << " over " << c.under << " by " << c.coverage;
  }
}

// Antialiased text covers the pixels it touches in part; each becomes the text's colour
// blended over the frame's pixel, or over the outline colour where the outline or shadow
// lies under it; untouched pixels of the outline and shadow take its colour, the rest keep
// the frame's. Over no edge, an outline and a shadow alone, on a frame with a different
// colour in every pixel and the text running off its right edge.
TEST(CaptionAntialias, PixelsBlendByTheTextsCoverage) {
  const Rgb text_colour{250, 40, 120};
  const Rgb edge_colour{5, 90, 200};
  const Font font = MakeFont("DejaVu Sans", 13, text_colour);
  const FrameBuffer ground = PatternFrame(70, 40, 5);
  for (const CaptionEdge& edge :
       {CaptionEdge{0, edge_colour, 0, true}, CaptionEdge{2, edge_colour, 0, true},
        CaptionEdge{0, edge_colour, 1, true}, CaptionEdge{1, edge_colour, 2, true}}) {
    SCOPED_TRACE(::testing::Message() << "outline " << edge.outline << " shadow " << edge.shadow);
    CaptionPainter painter(font, edge);
    const DrawnCaption drawn = painter.Render(70, 40, 6, 4, "Kedd yg Wide");
    ASSERT_EQ(drawn.coverage.size(), drawn.kinds.size());
    const auto cover = [&](int x, int y) -> int {
      if (!drawn.area.contains(x, y)) return 0;
      return drawn.coverage[static_cast<std::size_t>(y - drawn.area.top()) *
                                static_cast<std::size_t>(drawn.area.width()) +
                            static_cast<std::size_t>(x - drawn.area.left())];
    };
    const int r = edge.outline, s = edge.shadow;
    const auto outlined = [&](int x, int y) {
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          if (dx * dx + dy * dy <= r * r && cover(x + dx, y + dy) > 0) return true;
        }
      }
      return false;
    };
    // Outline or shadow under the pixel, whether or not the text touches it.
    const auto edged = [&](int x, int y) {
      return (r > 0 && outlined(x, y)) || (s > 0 && outlined(x - s, y - s));
    };
    FrameBuffer frame = ground;
    Stamp(frame, drawn);
    int partial = 0, full = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 70; ++x) {
        const std::uint8_t* was = ground.pixel(x, y);
        const std::uint8_t* now = frame.pixel(x, y);
        const int a = cover(x, y);
        const bool on_edge = edged(x, y);
        const std::uint8_t under[3] = {on_edge ? edge_colour.blue : was[0],
                                       on_edge ? edge_colour.green : was[1],
                                       on_edge ? edge_colour.red : was[2]};
        const int text[3] = {text_colour.blue, text_colour.green, text_colour.red};
        for (int channel = 0; channel < 3; ++channel) {
          const int expected = (text[channel] * a + under[channel] * (255 - a) + 127) / 255;
          ASSERT_EQ(now[channel], expected) << x << "," << y << " channel " << channel;
        }
        if (a == 255) ++full;
        if (a > 0 && a < 255) ++partial;
      }
    }
    EXPECT_GT(partial, 40);  // smoothed edges, not hard ones
    EXPECT_GT(full, 10);
  }
}

// Without antialiasing nothing is blended: the caption keeps its hard pixels.
TEST(CaptionAntialias, OnlyWhenAsked) {
  const Font font = MakeFont("DejaVu Sans", 13, {250, 40, 120});
  EXPECT_TRUE(CaptionPainter(font).Render(70, 40, 6, 4, "Kedd").coverage.empty());
  FrameBuffer hard = PatternFrame(70, 40, 5);
  FrameBuffer smooth = hard;
  CaptionPainter(font).Draw(hard, 6, 4, "Kedd");
  CaptionPainter(font, CaptionEdge{0, std::nullopt, 0, true}).Draw(smooth, 6, 4, "Kedd");
  EXPECT_FALSE(hard == smooth);
}

TEST(CaptionEdges, TheOutlineContrastsWithTheText) {
  EXPECT_EQ(ContrastingColour({255, 255, 0}), (Rgb{0, 0, 0}));
  EXPECT_EQ(ContrastingColour({255, 255, 255}), (Rgb{0, 0, 0}));
  EXPECT_EQ(ContrastingColour({0, 0, 255}), (Rgb{255, 255, 255}));
  EXPECT_EQ(ContrastingColour({128, 128, 128}), (Rgb{0, 0, 0}));  // luma 128
  EXPECT_EQ(ContrastingColour({127, 128, 128}), (Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace aviedit::captions
