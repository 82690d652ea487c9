#include "commands/captions/caption_render.h"

#include <QColor>
#include <QPainter>

#include "drawing/image_surface.h"

namespace aviedit::captions {

CaptionPainter::CaptionPainter(const Font& font)
    : chosen_font_(font), font_(ToQFont(font)), metrics_(font_) {}

void CaptionPainter::Prepare(const std::string& text) {
  if (prepared_ && text == text_) return;
  prepared_ = true;
  text_ = text;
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

TextSize CaptionPainter::TextExtent(const std::string& text) {
  Prepare(text);
  return extent_;
}

void CaptionPainter::Draw(FrameBuffer& frame, std::int64_t x, std::int64_t y,
                          const std::string& text) {
  if (text.empty() || frame.empty()) return;
  Prepare(text);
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
  painter.setPen(
      QColor(chosen_font_.colour.red, chosen_font_.colour.green, chosen_font_.colour.blue));
  painter.drawText(static_cast<int>(x), static_cast<int>(y) + metrics_.ascent(), qtext_);
}

}  // namespace aviedit::captions
