/*
 * Opens a video for the window and turns its frames into pictures that can be drawn. Opening goes
 * through the reader, the window size and the drawing of frame 0 before the shared state is
 * touched, because later commands take the path and header from that state. Frames of 8 bits are
 * expanded through the palette, and 24-bit ones are read as they are.
 */
#include "commands/viewing/preview.h"

#include "commands/core/dialog_inputs.h"
#include "commands/core/opened_video.h"
#include "commands/core/repair_notes.h"
#include "formats/bitmap_header.h"
#include "formats/errors.h"

#include <optional>
#include <string_view>

namespace aviedit::viewing {
namespace {

FrameBuffer PaletteFrame(AviReader& video, int n) {
  const std::vector<std::uint8_t> indices = video.ReadIndexedFrame(n);
  const std::vector<std::uint8_t>& palette = video.layout().palette;
  // Entries of blue, green, red and a reserved byte; a count of 0 means as many as fit.
  std::size_t entries = palette.size() / 4;
  const std::uint32_t used = video.header().biClrUsed;
  // The declared count can only lower the limit: a 1024-byte palette has room for 256 entries, and
  // a count of 16 makes indices 16 and up invalid.
  if (used != 0 && used < entries) entries = used;
  FrameBuffer out(video.width(), video.height());
  // One pointer runs through the whole picture without being reset at row ends, so the rows must
  // lie back to back and the indices must number width * height.
  std::uint8_t* pixel = out.row(0);
  for (const std::uint8_t v : indices) {
    if (v < entries) {
      pixel[0] = palette[4 * std::size_t{v}];
      pixel[1] = palette[4 * std::size_t{v} + 1];
      pixel[2] = palette[4 * std::size_t{v} + 2];
    } else {
      // An index beyond the palette becomes black instead of reading past its end.
      pixel[0] = pixel[1] = pixel[2] = 0;
    }
    pixel += 3;
  }
  return out;
}

}  // namespace

std::string PrintableTitle(const std::string& code) {
  std::string shown;
  for (const char c : code) {
    // Without the unsigned cast, bytes from 0x80 up could compare as negative.
    const auto byte = static_cast<unsigned char>(c);
    shown += byte >= 0x20 && byte < 0x7f ? c : '.';
  }
  return shown;
}

FrameBuffer PreviewFrame(AviReader& video, int n) {
  const BitmapHeader& h = video.header();
  if (h.biCompression == 0 && h.biBitCount == 24) return video.ReadFrame(n);
  if (h.biCompression == 0 && h.biBitCount == 8) return PaletteFrame(video, n);
  throw Error("Only uncompressed 24-bit and 8-bit videos can be shown; this one is " +
              PictureFormatText(h, true) + ": " + video.path());
}

WindowSize PreviewWindowSize(int picture_width, int picture_height) {
  // A 352 x 288 picture gives 445 x 445, and a 640 x 480 one gives 670 x 510.
  return {picture_width >= 445 ? picture_width + 30 : 445,
          picture_height >= 375 ? picture_height + 30 : 445};
}

void OpenVideo(WindowServices& services, AppState& state, const std::string& path) {
  RecoverBeforeOpening(services, path);
  // The optional lets the reader be built inside the try block and still be used after it.
  std::optional<AviReader> opened;
  try {
    opened.emplace(path, BinaryFile::Mode::kRead, [&services](const std::string& code) {
      services.SetTitle(PrintableTitle(code));
    });
  } catch (const Error& e) {
    // The refusal names the file it refused.
    if (std::string_view(e.what()) == "Nem Avi file!") throw Error("Nem Avi file!\n" + path);
    throw;
  }
  AviReader& video = *opened;
  const BitmapHeader header = video.header();
  const WindowSize size = PreviewWindowSize(header.biWidth, header.biHeight);
  services.ResizeWindow(size.width, size.height);
  if (video.frame_count() == 0) throw Error("The video holds no frames: " + path);
  const FrameBuffer frame = PreviewFrame(video, 0);
  services.Canvas().DrawPicture(0, kFrameTop, frame);
  state.InputFileName = path;
  services.SetEditText(EditField::kEdit1, path);
  state.CurrentHeader = header;
  state.FrameLoaded = true;
  ShowRepairs(video, services);
}

}  // namespace aviedit::viewing
