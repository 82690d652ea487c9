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

void PreviewCanvas::KeepOnly(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  const QImage& image = surface_.image();
  if (image.width() > width || image.height() > height) {
    const int w = std::min(width, image.width());
    const int h = std::min(height, image.height());
    const FrameBuffer kept = surface_.ReadRect(0, 0, w, h);
    ImageSurface smaller(w, h, WindowColour(*this));
    smaller.SetFont(surface_.font());
    smaller.DrawPicture(0, 0, kept);
    surface_ = std::move(smaller);
  }
  setMinimumSize(0, 0);
  update();
}

void PreviewCanvas::DrawPicture(int x, int y, const FrameBuffer& picture) {
  Grow(x + picture.width(), y + picture.height());
  surface_.DrawPicture(x, y, picture);
  update(x, y, picture.width(), picture.height());
}

void PreviewCanvas::SetFont(const Font& font) { surface_.SetFont(font); }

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
