#include "app/preview_canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace aviedit {
namespace {

Rgb WindowColour(const QWidget& widget) {
  const QColor c = widget.palette().color(QPalette::Window);
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

}  // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent)
    : QWidget(parent), surface_(1, 1, WindowColour(*this)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::Grow(int width, int height) {
  surface_.EnsureSize(width, height);
  const QSize wanted(std::max(minimumWidth(), width), std::max(minimumHeight(), height));
  if (wanted != minimumSize()) setMinimumSize(wanted);
}

void PreviewCanvas::DrawPicture(int x, int y, const FrameBuffer& picture) {
  Grow(x + picture.width(), y + picture.height());
  surface_.DrawPicture(x, y, picture);
  update(x, y, picture.width(), picture.height());
}

void PreviewCanvas::SetFont(const FontSpec& font) { surface_.SetFont(font); }

TextSize PreviewCanvas::TextExtent(const std::string& text) { return surface_.TextExtent(text); }

void PreviewCanvas::DrawText(int x, int y, const std::string& text) {
  const TextSize size = surface_.TextExtent(text);
  // Text may be drawn anywhere the window shows; the image grows to hold it.
  Grow(std::max(width(), x + size.width), std::max(height(), y + size.height));
  surface_.DrawText(x, y, text);
  update(x, y, size.width + 1, size.height + 1);
}

FrameBuffer PreviewCanvas::ReadRect(int left, int top, int width, int height) {
  return surface_.ReadRect(left, top, width, height);
}

void PreviewCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& image = surface_.image();
  const QColor background = palette().color(QPalette::Window);
  for (const QRect& rect : event->region()) {
    const QRect shown = rect.intersected(image.rect());
    if (!shown.isEmpty()) painter.drawImage(shown.topLeft(), image, shown);
    // Whatever lies beyond the image has never been drawn on.
    for (const QRect& rest : QRegion(rect).subtracted(QRegion(shown))) {
      painter.fillRect(rest, background);
    }
  }
}

}  // namespace aviedit
