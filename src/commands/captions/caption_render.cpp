/*
 * Draws a caption once into a mask, sorts the mask's pixels into kinds and stamps those into
 * frames. Render lays the text out through Prepare, which remembers the last text and style, then
 * marks the outline, the shadow and the partly covered text over them. Stamp needs only that
 * result and the frame, while Draw joins the two and keeps the last caption for the next frame.
 * Positions stay 64-bit until the caption is known to come near the frame.
 */
#include "commands/captions/caption_render.h"

#include <QColor>
#include <QPainter>
#include <algorithm>

#include "drawing/image_surface.h"

namespace aviedit::captions {

namespace {

// Marks every pixel within the outline of a text pixel, and the shadow of both, as edge.
void MarkEdges(std::vector<std::uint8_t>& kinds, int width, int height, const CaptionEdge& edge) {
  const auto at = [&](int x, int y) -> std::uint8_t& {
    return kinds[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
  };
  const int r = edge.outline;
  if (r > 0) {
    const std::vector<std::uint8_t> text = kinds;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (text[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] != DrawnCaption::kText) {
          continue;
        }
        // The offsets form a disc: with r = 2, (1, 1) gives 2 <= 4 and is marked, (2, 1) gives 5
        // and is not.
        for (int dy = -r; dy <= r; ++dy) {
          for (int dx = -r; dx <= r; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (dx * dx + dy * dy > r * r || nx < 0 || ny < 0 || nx >= width || ny >= height) {
              continue;
            }
            if (at(nx, ny) == DrawnCaption::kUntouched) at(nx, ny) = DrawnCaption::kEdge;
          }
        }
      }
    }
  }
  const int s = edge.shadow;
  if (s > 0) {
    // The shape holds text and outline, so both cast the shadow. With s = 2 the pixel (5, 7) looks
    // at (3, 5); stopping at row and column s keeps that look inside the mask.
    const std::vector<std::uint8_t> shape = kinds;
    for (int y = height - 1; y >= s; --y) {
      for (int x = width - 1; x >= s; --x) {
        if (at(x, y) == DrawnCaption::kUntouched &&
            shape[static_cast<std::size_t>(y - s) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x - s)] != DrawnCaption::kUntouched) {
          at(x, y) = DrawnCaption::kEdge;
        }
      }
    }
  }
}

// Marks the pixels the antialiased text covers in part that have the outline colour under
// them: every one when there is an outline (each is within it of itself), else those the
// text's shadow falls on. `text` holds the kinds before the edges were marked.
void MarkTextOnEdges(std::vector<std::uint8_t>& kinds, const std::vector<std::uint8_t>& coverage,
                     const std::vector<std::uint8_t>& text, int width, int height,
                     const CaptionEdge& edge) {
  const auto index = [&](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  };
  const int s = edge.shadow;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = index(x, y);
      // A fully covered pixel stays kText, since nothing under it shows through.
      if (kinds[i] != DrawnCaption::kText || coverage[i] == 255) continue;
      // Looking at the text alone is enough: the outline's own shadow matters only when there is
      // an outline, and then the test below holds anyway.
      const bool shadowed =
          s > 0 && x >= s && y >= s && text[index(x - s, y - s)] != DrawnCaption::kUntouched;
      if (edge.outline > 0 || shadowed) kinds[i] = DrawnCaption::kTextOnEdge;
    }
  }
}

// The caption's font: the chosen one, its glyphs smoothed in shades of grey when asked.
QFont CaptionQFont(const Font& font, bool antialias) {
  QFont qfont = ToQFont(font);
  if (antialias) {
    // Subpixel smoothing would cover red, green and blue differently, while the mask is read as
    // one alpha for each pixel.
    qfont.setStyleStrategy(
        static_cast<QFont::StyleStrategy>(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  }
  return qfont;
}

}  // namespace

Rgb ContrastingColour(Rgb text) {
  // The weights are in thousandths, so 128000 is a luma of 128. Pure red gives 299 x 255 = 76245
  // and gets white; pure green gives 149685 and gets black.
  const int luma = 299 * text.red + 587 * text.green + 114 * text.blue;
  return luma >= 128000 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

// Members are initialised in the order the class declares them: chosen_qfont_ must stay before
// font_, and font_ before metrics_.
CaptionPainter::CaptionPainter(const Font& font, CaptionEdge edge)
    : chosen_font_(font),
      edge_(edge),
      chosen_qfont_(CaptionQFont(font, edge.antialias)),
      font_(chosen_qfont_),
      metrics_(font_) {}

void CaptionPainter::Prepare(const std::string& text, const CaptionStyle& style) {
  // prepared_ covers the first call, whose text and style may equal the empty defaults although
  // nothing has been measured yet.
  if (prepared_ && text == text_ && style == style_) return;
  // A new colour alone keeps the font, as it changes no measurement.
  if (!prepared_ || style.italic != style_.italic || style.bold != style_.bold ||
      style.underline != style_.underline || style.strikeout != style_.strikeout) {
    // Starting again from the chosen font drops the last style's changes. Flags are only switched
    // on, so a font chosen as bold stays bold under a plain style.
    font_ = chosen_qfont_;
    if (style.italic) font_.setItalic(true);
    if (style.bold) font_.setBold(true);
    if (style.underline) font_.setUnderline(true);
    if (style.strikeout) font_.setStrikeOut(true);
    metrics_ = QFontMetrics(font_);
  }
  prepared_ = true;
  text_ = text;
  style_ = style;
  qtext_ = QString::fromStdString(text);
  extent_ = {metrics_.horizontalAdvance(qtext_), metrics_.height()};
  // The glyphs may reach past the advance box (overhangs, slanted letters): take the
  // union with the ink's bounding box and a margin of a whole character cell around it.
  const QRect ink = metrics_.boundingRect(qtext_).translated(0, metrics_.ascent());
  const int margin = metrics_.height() + metrics_.maxWidth();
  reach_ = QRect(0, 0, extent_.width, extent_.height)
               .united(ink)
               .adjusted(-margin, -margin, margin, margin);
}

TextSize CaptionPainter::TextExtent(const std::string& text, const CaptionStyle& style) {
  Prepare(text, style);
  return extent_;
}

DrawnCaption CaptionPainter::Render(int width, int height, std::int64_t x, std::int64_t y,
                                    const std::string& text, const CaptionStyle& style) {
  // What the caption was drawn for is filled in before the early returns, so Draw also recognises
  // a caption that shows nothing. Its kinds stay empty, and Stamp then leaves the frame alone.
  DrawnCaption drawn;
  drawn.text = text;
  drawn.style = style;
  drawn.x = x;
  drawn.y = y;
  drawn.frame_width = width;
  drawn.frame_height = height;
  drawn.colour = style.colour ? Rgb{style.colour->red, style.colour->green, style.colour->blue}
                              : chosen_font_.colour;
  drawn.edge_colour = edge_.outline_colour.value_or(ContrastingColour(drawn.colour));
  if (text.empty() || width <= 0 || height <= 0) return drawn;
  Prepare(text, style);
  // The outline and shadow reach past the glyphs, and glyphs just outside the frame throw
  // theirs into it.
  const int spread = std::max(edge_.outline, 0) + std::max(edge_.shadow, 0);
  // `right` and `bottom` are one past the last pixel; the - 1 below turns them into QRect's
  // inclusive corners.
  const std::int64_t left = x + reach_.left() - spread;
  const std::int64_t top = y + reach_.top() - spread;
  const std::int64_t right = x + reach_.left() + reach_.width() + spread;
  const std::int64_t bottom = y + reach_.top() + reach_.height() + spread;
  if (right <= 0 || bottom <= 0 || left >= width || top >= height) return drawn;
  // From here x and y lie within the text's reach of the frame, so they fit an int.
  drawn.area =
      QRect(QPoint(static_cast<int>(std::max<std::int64_t>(left, -2 * spread)),
                   static_cast<int>(std::max<std::int64_t>(top, -2 * spread))),
            QPoint(static_cast<int>(std::min<std::int64_t>(right, width + 2 * spread) - 1),
                   static_cast<int>(std::min<std::int64_t>(bottom, height + 2 * spread) - 1)));
  // The mask is cut to the frame widened by 2 x spread on each side, so a very long text costs no
  // more than that. With outline 2 and shadow 2 the spread is 4, and in a frame 640 wide the
  // columns run at most from -8 to 647.
  QImage mask(drawn.area.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and any alpha left in them would count as text.
  mask.fill(Qt::transparent);
  {
    // The block ends the painter before the mask's rows are read.
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::TextAntialiasing, edge_.antialias);
    painter.setFont(font_);
    // Only the alpha is read back, so the pen's colour does not matter; the caption's colours come
    // in when it is stamped.
    painter.setPen(QColor(255, 255, 255));
    // drawText takes the baseline's position, hence the ascent added to the top edge.
    painter.drawText(static_cast<int>(x) - drawn.area.left(),
                     static_cast<int>(y) - drawn.area.top() + metrics_.ascent(), qtext_);
  }
  const int w = drawn.area.width(), h = drawn.area.height();
  drawn.kinds.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                     DrawnCaption::kUntouched);
  // Coverage left empty is how Stamp tells a caption without antialiasing.
  if (edge_.antialias) drawn.coverage.assign(drawn.kinds.size(), 0);
  for (int row = 0; row < h; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
    for (int column = 0; column < w; ++column) {
      const int alpha = qAlpha(line[column]);
      if (alpha == 0) continue;
      const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                            static_cast<std::size_t>(column);
      drawn.kinds[i] = DrawnCaption::kText;
      if (edge_.antialias) drawn.coverage[i] = static_cast<std::uint8_t>(alpha);
    }
  }
  if (spread > 0) {
    std::vector<std::uint8_t> text_only;
    // MarkEdges writes into kinds, so the bare text must be copied first.
    if (edge_.antialias) text_only = drawn.kinds;
    MarkEdges(drawn.kinds, w, h, edge_);
    if (edge_.antialias) MarkTextOnEdges(drawn.kinds, drawn.coverage, text_only, w, h, edge_);
  }
  return drawn;
}

void CaptionPainter::Draw(FrameBuffer& frame, std::int64_t x, std::int64_t y,
                          const std::string& text, const CaptionStyle& style) {
  if (text.empty() || frame.empty()) return;
  // last_ starts with an empty text, which never gets this far, so the first caption is always
  // rendered.
  if (last_.text != text || !(last_.style == style) || last_.x != x || last_.y != y ||
      last_.frame_width != frame.width() || last_.frame_height != frame.height()) {
    last_ = Render(frame.width(), frame.height(), x, y, text, style);
  }
  Stamp(frame, last_);
}

namespace {

// Stamps `count` pixels of one row of an antialiased caption: each the text blended over
// the frame's pixel or the outline colour by its coverage, or the outline colour alone.
void StampBlendedRow(const std::uint8_t* kind, const std::uint8_t* cover, std::uint8_t* pixel,
                     int count, const DrawnCaption& caption) {
  const Rgb& text = caption.colour;
  const Rgb& edge = caption.edge_colour;
  for (int k = 0; k < count; ++k, ++kind, ++cover, pixel += 3) {
    switch (*kind) {
      case DrawnCaption::kUntouched:
        break;
      case DrawnCaption::kEdge:
        pixel[0] = edge.blue;
        pixel[1] = edge.green;
        pixel[2] = edge.red;
        break;
      case DrawnCaption::kText:
        // Text 200 over 100 with coverage 128 gives (25600 + 12700 + 127) / 255 = 150.
        pixel[0] = BlendChannel(text.blue, pixel[0], *cover);
        pixel[1] = BlendChannel(text.green, pixel[1], *cover);
        pixel[2] = BlendChannel(text.red, pixel[2], *cover);
        break;
      default:  // kTextOnEdge
        // The frame's pixel is not read here: the outline colour takes its place under the text.
        pixel[0] = BlendChannel(text.blue, edge.blue, *cover);
        pixel[1] = BlendChannel(text.green, edge.green, *cover);
        pixel[2] = BlendChannel(text.red, edge.red, *cover);
        break;
    }
  }
}

}  // namespace

void Stamp(FrameBuffer& frame, const DrawnCaption& caption) {
  if (caption.kinds.empty()) return;
  const QRect& area = caption.area;
  // When the caption's area misses the frame, the intersection is empty and the loop does not run.
  const QRect shown = area.intersected(QRect(0, 0, frame.width(), frame.height()));
  for (int y = shown.top(); y <= shown.bottom(); ++y) {
    // The area may begin outside the frame: with its left at -8 and the first shown column 0, each
    // row skips 8 kinds.
    const std::uint8_t* kind =
        caption.kinds.data() +
        static_cast<std::size_t>(y - area.top()) * static_cast<std::size_t>(area.width()) +
        static_cast<std::size_t>(shown.left() - area.left());
    std::uint8_t* pixel = frame.pixel(shown.left(), y);
    if (!caption.coverage.empty()) {
      // Coverage is laid out like kinds, so the same offset finds the pixel's entry.
      const std::uint8_t* cover = caption.coverage.data() + (kind - caption.kinds.data());
      StampBlendedRow(kind, cover, pixel, shown.width(), caption);
      continue;
    }
    for (int x = shown.left(); x <= shown.right(); ++x, ++kind, pixel += 3) {
      if (*kind == DrawnCaption::kUntouched) continue;
      // Only kText and kEdge arrive here, because Render marks kTextOnEdge for antialiased
      // captions alone.
      const Rgb& colour = *kind == DrawnCaption::kText ? caption.colour : caption.edge_colour;
      pixel[0] = colour.blue;
      pixel[1] = colour.green;
      pixel[2] = colour.red;
    }
  }
}

}  // namespace aviedit::captions
