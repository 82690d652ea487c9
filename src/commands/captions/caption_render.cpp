#include "commands/captions/caption_render.h"

#include <QColor>
#include <QPainter>
#include <algorithm>

#include "drawing/image_surface.h"

namespace aviedit::captions {

CaptionPainter::CaptionPainter(const Font& font)
    : chosen_font_(font), chosen_qfont_(ToQFont(font)), font_(chosen_qfont_), metrics_(font_) {}

void CaptionPainter::Prepare(const std::string& text, const CaptionStyle& style) {
  if (prepared_ && text == text_ && style == style_) return;
  if (!prepared_ || style.italic != style_.italic || style.bold != style_.bold ||
      style.underline != style_.underline || style.strikeout != style_.strikeout) {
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
  DrawnCaption drawn;
  drawn.text = text;
  drawn.style = style;
  drawn.x = x;
  drawn.y = y;
  drawn.frame_width = width;
  drawn.frame_height = height;
  drawn.colour = style.colour ? Rgb{style.colour->red, style.colour->green, style.colour->blue}
                              : chosen_font_.colour;
  if (text.empty() || width <= 0 || height <= 0) return drawn;
  Prepare(text, style);
  const std::int64_t left = x + reach_.left();
  const std::int64_t top = y + reach_.top();
  const std::int64_t right = left + reach_.width();
  const std::int64_t bottom = top + reach_.height();
  if (right <= 0 || bottom <= 0 || left >= width || top >= height) return drawn;
  // From here x and y lie within the text's reach of the frame, so they fit an int.
  drawn.area = QRect(QPoint(static_cast<int>(std::max<std::int64_t>(left, 0)),
                            static_cast<int>(std::max<std::int64_t>(top, 0))),
                     QPoint(static_cast<int>(std::min<std::int64_t>(right, width) - 1),
                            static_cast<int>(std::min<std::int64_t>(bottom, height) - 1)));
  drawn.mask = QImage(drawn.area.size(), QImage::Format_ARGB32_Premultiplied);
  drawn.mask.fill(Qt::transparent);
  QPainter painter(&drawn.mask);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(font_);
  painter.setPen(QColor(255, 255, 255));
  painter.drawText(static_cast<int>(x) - drawn.area.left(),
                   static_cast<int>(y) - drawn.area.top() + metrics_.ascent(), qtext_);
  return drawn;
}

void CaptionPainter::Draw(FrameBuffer& frame, std::int64_t x, std::int64_t y,
                          const std::string& text, const CaptionStyle& style) {
  if (text.empty() || frame.empty()) return;
  if (last_.text != text || !(last_.style == style) || last_.x != x || last_.y != y ||
      last_.frame_width != frame.width() || last_.frame_height != frame.height()) {
    last_ = Render(frame.width(), frame.height(), x, y, text, style);
  }
  Stamp(frame, last_);
}

void Stamp(FrameBuffer& frame, const DrawnCaption& caption) {
  if (caption.mask.isNull()) return;
  const QRect& area = caption.area;
  for (int row = 0; row < area.height(); ++row) {
    const auto* mask = reinterpret_cast<const QRgb*>(caption.mask.constScanLine(row));
    std::uint8_t* pixel = frame.pixel(area.left(), area.top() + row);
    for (int column = 0; column < area.width(); ++column, pixel += 3) {
      if (qAlpha(mask[column]) == 0) continue;
      pixel[0] = caption.colour.blue;
      pixel[1] = caption.colour.green;
      pixel[2] = caption.colour.red;
    }
  }
}

}  // namespace aviedit::captions
