/*
 * Keeps a picture in one of two places: the backing image `surface_`, or `live_`, a shared QImage
 * that hides the backing image while it is set. `DrawPicture` drops the live frame, while
 * `DrawText` and `ReadRect` first commit it, since they work on the backing image. `shown_` is the
 * part of the backing image on view, and `Target` maps it to the widget for `paintEvent`. A change
 * of `shown_` also renews the size limits and emits `shownChanged`.
 */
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
  // Qt no longer clears the background, so `paintEvent` has to fill every pixel of its region.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::Replace(QRect rect) {
  // The image reaches from (0, 0) to the rectangle's far corner: 320x240 at (0, 40) needs 320x280.
  // An empty rectangle still gets one pixel.
  ImageSurface cleared(std::max(1, rect.right() + 1), std::max(1, rect.bottom() + 1),
                       WindowColour(*this));
  // The new surface would otherwise lose the font set through `SetFont`.
  cleared.SetFont(surface_.font());
  surface_ = std::move(cleared);
  shown_ = rect;
  UpdateMinimumSize();
  updateGeometry();
  update();
  // Emitted before the caller has put the new picture in place.
  emit shownChanged(shown_);
}

void PreviewCanvas::UpdateMinimumSize() {
  // At actual size the minimum keeps a layout from shrinking the canvas below the picture; under
  // kFit it may shrink freely.
  const QSize wanted = zoom_ == Zoom::kActual ? shown_.size() : QSize(0, 0);
  if (wanted != minimumSize()) setMinimumSize(wanted);
}

void PreviewCanvas::SetZoom(Zoom zoom) {
  zoom_ = zoom;
  UpdateMinimumSize();
  updateGeometry();
  update();
}

void PreviewCanvas::ShowLive(int x, int y, const QImage& frame) {
  const QRect rect(QPoint(x, y), frame.size());
  if (rect != shown_) Replace(rect);
  live_ = frame;
  ++drawn_;
  update();
}

void PreviewCanvas::Commit() {
  if (live_.isNull()) return;
  FrameBuffer frame(live_.width(), live_.height());
  for (int y = 0; y < frame.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(live_.constScanLine(y));
    std::uint8_t* out = frame.row(y);
    for (int x = 0; x < frame.width(); ++x, out += 3) {
      out[0] = static_cast<std::uint8_t>(qBlue(in[x]));
      out[1] = static_cast<std::uint8_t>(qGreen(in[x]));
      out[2] = static_cast<std::uint8_t>(qRed(in[x]));
    }
  }
  // `shown_` already has the live frame's place and size, so the picture looks the same and needs
  // no repaint.
  live_ = QImage();
  surface_.DrawPicture(shown_.x(), shown_.y(), frame);
}

void PreviewCanvas::DrawPicture(int x, int y, const FrameBuffer& picture) {
  // Needs no commit: the new picture either covers the same rectangle or replaces the backing
  // image.
  live_ = QImage();
  const QRect rect(x, y, picture.width(), picture.height());
  if (rect != shown_) Replace(rect);
  surface_.DrawPicture(x, y, picture);
  ++drawn_;
  update();
}

void PreviewCanvas::SetFont(const Font& font) { surface_.SetFont(font); }

TextSize PreviewCanvas::TextExtent(const std::string& text) { return surface_.TextExtent(text); }

void PreviewCanvas::DrawText(int x, int y, const std::string& text) {
  // Text drawn under a live frame would stay hidden, as painting prefers `live_`.
  Commit();
  const TextSize size = surface_.TextExtent(text);
  // Text joins what is shown; the image grows to hold it.
  const QRect united = shown_.united(QRect(x, y, size.width, size.height));
  // Text of 100x16 at (0, 0) over a picture of 320x240 at (0, 40) gives a union of 320x280 at (0,
  // 0).
  surface_.EnsureSize(united.right() + 1, united.bottom() + 1);
  surface_.DrawText(x, y, text);
  if (united != shown_) {
    shown_ = united;
    UpdateMinimumSize();
    updateGeometry();
    emit shownChanged(shown_);
  }
  update();
}

FrameBuffer PreviewCanvas::ReadRect(int left, int top, int width, int height) {
  Commit();
  return surface_.ReadRect(left, top, width, height);
}

QSize PreviewCanvas::sizeHint() const { return shown_.isEmpty() ? QSize(1, 1) : shown_.size(); }

QRect PreviewCanvas::Target() const {
  if (shown_.isEmpty()) return {};
  if (zoom_ == Zoom::kActual) return {QPoint(0, 0), shown_.size()};
  // A 320x240 picture on an 800x480 canvas becomes 640x480, centred at (80, 0).
  const QSize scaled = shown_.size().scaled(size(), Qt::KeepAspectRatio);
  return {QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled};
}

void PreviewCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QColor background = palette().color(QPalette::Window);
  const QRect target = Target();
  // Whatever lies beyond the shown picture has never been drawn on.
  for (const QRect& rest : event->region().subtracted(QRegion(target))) {
    painter.fillRect(rest, background);
  }
  if (target.isEmpty()) return;
  // The live frame is the shown rectangle itself; the backing image holds it at its place.
  const QImage& image = live_.isNull() ? surface_.image() : live_;
  const QPoint origin = live_.isNull() ? shown_.topLeft() : QPoint(0, 0);
  if (zoom_ == Zoom::kActual) {
    for (const QRect& rect : event->region().intersected(target)) {
      // The target starts at (0, 0) here, so adding `origin` turns a widget position into an image
      // position.
      painter.drawImage(rect.topLeft(), image, rect.translated(origin));
    }
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Scaled drawing passes the whole picture, and the painter clips it to the region being
  // repainted.
  painter.drawImage(target, image, QRect(origin, shown_.size()));
}

}  // namespace aviedit
