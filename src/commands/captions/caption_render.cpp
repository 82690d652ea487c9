#include "commands/captions/caption_render.h"

#include <QColor>
#include <QPainter>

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

void CaptionPainter::Draw(FrameBuffer& frame, std::int64_t x, std::int64_t y,
                          const std::string& text, const CaptionStyle& style) {
  if (text.empty() || frame.empty()) return;
  Prepare(text, style);
  const std::int64_t left = x + reach_.left();
  const std::int64_t top = y + reach_.top();
  const std::int64_t right = left + reach_.width();
  const std::int64_t bottom = top + reach_.height();
  if (right <= 0 || bottom <= 0 || left >= frame.width() || top >= frame.height()) return;
  // From here x and y lie within the text's reach of the frame, so they fit an int.

  if (picture_.constBits() != frame.row(0) || picture_.width() != frame.width() ||
      picture_.height() != frame.height()) {
    picture_ = QImage(frame.row(0), frame.width(), frame.height(),
                      static_cast<qsizetype>(frame.stride()), QImage::Format_BGR888);
  }
  QPainter painter(&picture_);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(font_);
  const Rgb colour = style.colour ? Rgb{style.colour->red, style.colour->green, style.colour->blue}
                                  : chosen_font_.colour;
  painter.setPen(QColor(colour.red, colour.green, colour.blue));
  painter.drawText(static_cast<int>(x), static_cast<int>(y) + metrics_.ascent(), qtext_);
}

}  // namespace aviedit::captions
