#include "formats/avi_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include "formats/bytes.h"
#include "formats/errors.h"
#include "formats/fourcc.h"

namespace aviedit {
namespace {

constexpr std::uint32_t kRiff = FourccValue("RIFF");
constexpr std::uint32_t kAvi = FourccValue("AVI ");
constexpr std::uint32_t kAvix = FourccValue("AVIX");
constexpr std::uint32_t kList = FourccValue("LIST");
constexpr std::uint32_t kHdrl = FourccValue("hdrl");
constexpr std::uint32_t kAvih = FourccValue("avih");
constexpr std::uint32_t kStrl = FourccValue("strl");
constexpr std::uint32_t kStrh = FourccValue("strh");
constexpr std::uint32_t kStrf = FourccValue("strf");
constexpr std::uint32_t kMovi = FourccValue("movi");
constexpr std::uint32_t kIdx1 = FourccValue("idx1");
constexpr std::uint32_t kRec = FourccValue("rec ");
constexpr std::uint32_t kVids = FourccValue("vids");
constexpr int kMaxListDepth = 8;

[[noreturn]] void Damaged(const BinaryFile& file, const std::string& what) {
  throw Error("Damaged AVI file (" + what + "): " + file.name());
}

std::string At(std::int64_t position) { return "at byte " + std::to_string(position); }

struct Chunk {
  std::uint32_t code = 0;
  std::uint32_t size = 0;
  std::int64_t data = 0;  // first data byte
  std::int64_t end = 0;   // one past the last data byte
  std::int64_t next = 0;  // where the next chunk begins (sizes are padded to even)
  std::uint32_t list_type = 0;
};

// Reads the chunk header at `position`; its data must end within `limit`. A list whose
// size is 0 or 0xFFFFFFFF was left so by a streaming writer and runs to `limit`.
Chunk ReadChunk(const BinaryFile& file, std::int64_t position, std::int64_t limit) {
  std::array<std::uint8_t, 12> b{};
  const bool has_type = position + 12 <= limit;
  file.ReadAt(position, std::span(b.data(), has_type ? 12 : 8));
  Chunk c;
  c.code = LoadU32(b, 0);
  c.size = LoadU32(b, 4);
  c.data = position + 8;
  if (c.code == kList) {
    if (!has_type) Damaged(file, "a list too short for its type " + At(position));
    c.list_type = LoadU32(b, 8);
    if (c.size == 0 || c.size == 0xFFFFFFFF) {
      c.end = limit;
      c.next = limit;
      return c;
    }
    if (c.size < 4) Damaged(file, "a list size that would not move on " + At(position));
  }
  c.end = c.data + c.size;
  if (c.end > limit) {
    Damaged(file, "chunk '" + PrintableFourcc(FourccText(c.code)) + "' " + At(position) +
                      " runs past the end of its list");
  }
  c.next = c.end + (c.size & 1);
  return c;
}

template <typename Visit>
void WalkChunks(const BinaryFile& file, std::int64_t start, std::int64_t limit, Visit visit) {
  for (std::int64_t position = start; position + 8 <= limit;) {
    const Chunk c = ReadChunk(file, position, limit);
    visit(c);
    position = c.next;  // at least 8 bytes on: every walk ends
  }
}

std::vector<std::uint8_t> ReadData(const BinaryFile& file, const Chunk& c, std::size_t most) {
  std::vector<std::uint8_t> bytes(std::min<std::size_t>(c.size, most));
  file.ReadAt(c.data, bytes);
  return bytes;
}

struct StreamInfo {
  std::optional<AviStreamHeader> strh;
  std::vector<std::uint8_t> strf;
};

AviStreamHeader DecodeStreamHeader(std::span<const std::uint8_t> data, std::uint32_t cb) {
  std::array<std::uint8_t, 56> b{};
  std::copy_n(data.begin(), std::min<std::size_t>(data.size(), b.size()), b.begin());
  AviStreamHeader s;
  s.cb = cb;
  s.fccType = FourccText(LoadU32(b, 0));
  s.fccHandler = FourccText(LoadU32(b, 4));
  s.dwFlags = LoadU32(b, 8);
  s.wPriorityLanguage = LoadU32(b, 12);
  s.dwInitialFrames = LoadU32(b, 16);
  s.dwScale = LoadU32(b, 20);
  s.dwRate = LoadU32(b, 24);
  s.dwStart = LoadU32(b, 28);
  s.dwLength = LoadU32(b, 32);
  s.dwSuggestedBufferSize = LoadU32(b, 36);
  s.dwQuality = LoadU32(b, 40);
  s.dwSampleSize = LoadU32(b, 44);
  for (int i = 0; i < 4; ++i) s.rcFrame[i] = static_cast<std::int16_t>(LoadU16(b, 48 + 2 * i));
  return s;
}

AviMainHeader DecodeMainHeader(std::span<const std::uint8_t> data, std::uint32_t cb) {
  std::array<std::uint8_t, 56> b{};
  std::copy_n(data.begin(), std::min<std::size_t>(data.size(), b.size()), b.begin());
  AviMainHeader m;
  m.cb = cb;
  m.dwMicroSecPerFrame = LoadU32(b, 0);
  m.dwMaxBytesPerSec = LoadU32(b, 4);
  m.dwPaddingGranularity = LoadU32(b, 8);
  m.dwFlags = LoadU32(b, 12);
  m.dwTotalFrames = LoadU32(b, 16);
  m.dwInitialFrames = LoadU32(b, 20);
  m.dwStreams = LoadU32(b, 24);
  m.dwSuggestedBufferSize = LoadU32(b, 28);
  m.dwWidth = LoadU32(b, 32);
  m.dwHeight = LoadU32(b, 36);
  for (int i = 0; i < 4; ++i) m.dwReserved[i] = LoadU32(b, 40 + 4 * i);
  return m;
}

void ParseHeaderList(const BinaryFile& file, const Chunk& hdrl, AviLayout& layout, bool& has_main) {
  std::vector<StreamInfo> streams;
  WalkChunks(file, hdrl.data + 4, hdrl.end, [&](const Chunk& c) {
    if (c.code == kAvih) {
      layout.main = DecodeMainHeader(ReadData(file, c, 56), c.size);
      has_main = true;
    } else if (c.code == kList && c.list_type == kStrl) {
      StreamInfo info;
      WalkChunks(file, c.data + 4, c.end, [&](const Chunk& s) {
        if (s.code == kStrh && !info.strh) {
          info.strh = DecodeStreamHeader(ReadData(file, s, 56), s.size);
        } else if (s.code == kStrf && info.strf.empty()) {
          // A palette follows the info header; 1 MiB holds the largest one with room.
          info.strf = ReadData(file, s, std::size_t{1} << 20);
        }
      });
      streams.push_back(std::move(info));
    }
  });

  // The video stream is the first one that says so; a file that names no stream type
  // falls back on its first stream with a picture format.
  int chosen = -1;
  for (std::size_t i = 0; i < streams.size() && chosen < 0; ++i) {
    if (streams[i].strh && FourccValue(streams[i].strh->fccType) == kVids &&
        !streams[i].strf.empty()) {
      chosen = static_cast<int>(i);
    }
  }
  for (std::size_t i = 0; i < streams.size() && chosen < 0; ++i) {
    if (!streams[i].strf.empty() && !streams[i].strh) chosen = static_cast<int>(i);
  }
  // Chunk codes carry the stream number in two digits: a stream beyond 99 has no frames.
  if (chosen < 0 || chosen > 99) throw Error("No video stream in the file: " + file.name());
  const StreamInfo& video = streams[static_cast<std::size_t>(chosen)];
  if (video.strf.size() < kInfoHeaderBytes) {
    Damaged(file, "a stream format shorter than a picture header");
  }
  layout.stream_number = chosen;
  if (video.strh) layout.stream = *video.strh;
  DecodeBitmapHeader(video.strf, layout.header, false);
  const std::size_t palette_start =
      std::clamp<std::size_t>(layout.header.biSize, kInfoHeaderBytes, video.strf.size());
  layout.palette.assign(video.strf.begin() + static_cast<std::ptrdiff_t>(palette_start),
                        video.strf.end());
}

std::array<std::uint32_t, 2> FrameCodes(int stream_number) {
  const char tens = static_cast<char>('0' + (stream_number / 10) % 10);
  const char ones = static_cast<char>('0' + stream_number % 10);
  return {FourccValue(std::string{tens, ones, 'd', 'b'}),
          FourccValue(std::string{tens, ones, 'd', 'c'})};
}

bool IsFrameCode(std::uint32_t code, const std::array<std::uint32_t, 2>& codes) {
  return code == codes[0] || code == codes[1];
}

void WalkMovi(const BinaryFile& file, std::int64_t start, std::int64_t limit,
              const std::array<std::uint32_t, 2>& codes, std::vector<FrameChunk>& frames,
              int depth) {
  WalkChunks(file, start, limit, [&](const Chunk& c) {
    if (IsFrameCode(c.code, codes)) {
      frames.push_back({c.data, c.size});
    } else if (c.code == kList && c.list_type == kRec && depth < kMaxListDepth) {
      WalkMovi(file, c.data + 4, c.end, codes, frames, depth + 1);
    }
  });
}

// The frames that idx1 lists, or nothing when it lists none. Offsets count from the movi
// code in most files and from the file start in some; the first frame entry tells which.
std::vector<FrameChunk> FramesFromIndex(const BinaryFile& file, const Chunk& idx1,
                                        const AviLayout& layout,
                                        const std::array<std::uint32_t, 2>& codes) {
  std::vector<std::uint8_t> entries(idx1.size / 16 * 16);
  file.ReadAt(idx1.data, entries);
  const std::int64_t file_size = file.Size();
  auto code_at = [&](std::int64_t position) -> std::optional<std::uint32_t> {
    if (position < 0 || position + 8 > file_size) return std::nullopt;
    std::array<std::uint8_t, 4> b{};
    file.ReadAt(position, b);
    return LoadU32(b, 0);
  };

  std::vector<FrameChunk> frames;
  std::optional<std::int64_t> base;
  for (std::size_t at = 0; at + 16 <= entries.size(); at += 16) {
    const std::uint32_t code = LoadU32(entries, at);
    if (!IsFrameCode(code, codes)) continue;
    const std::int64_t offset = LoadU32(entries, at + 8);
    if (!base) {
      for (const std::int64_t candidate : {layout.movi.MoviStart - 4, std::int64_t{0}}) {
        if (code_at(candidate + offset) == code) {
          base = candidate;
          break;
        }
      }
      if (!base) Damaged(file, "the index does not point at the frames");
    }
    const std::int64_t position = *base + offset;
    std::array<std::uint8_t, 8> header{};
    if (position + 8 > file_size) Damaged(file, "an index entry points past the end of the file");
    file.ReadAt(position, header);
    const std::uint32_t chunk_size = LoadU32(header, 4);
    if (!IsFrameCode(LoadU32(header, 0), codes)) {
      Damaged(file, "index entry " + std::to_string(at / 16) + " does not point at a frame");
    }
    if (position + 8 + chunk_size > file_size) {
      Damaged(file, "frame " + std::to_string(frames.size()) + " runs past the end of the file");
    }
    frames.push_back({position + 8, chunk_size});
  }
  return frames;
}

}  // namespace

AviLayout ParseAviLayout(BinaryFile& file, const TitleSink& title) {
  const std::int64_t file_size = file.Size();
  std::array<std::uint8_t, 12> start{};
  if (file_size >= 4) {
    file.ReadAt(0, std::span(start.data(), 4));
    if (title) title(FourccText(LoadU32(start, 0)));
  }
  if (file_size < 12) throw Error("Nem Avi file!");
  file.ReadAt(0, start);
  if (LoadU32(start, 0) != kRiff || LoadU32(start, 8) != kAvi) throw Error("Nem Avi file!");

  const std::uint32_t riff_size = LoadU32(start, 4);
  std::int64_t riff_end = (riff_size == 0 || riff_size == 0xFFFFFFFF)
                              ? file_size
                              : std::min<std::int64_t>(file_size, 8 + std::int64_t{riff_size});

  AviLayout layout;
  bool has_header = false;
  bool has_main = false;
  bool has_movi = false;
  std::optional<Chunk> idx1;
  WalkChunks(file, 12, riff_end, [&](const Chunk& c) {
    if (c.code == kList && c.list_type == kHdrl && !has_header) {
      ParseHeaderList(file, c, layout, has_main);
      has_header = true;
    } else if (c.code == kList && c.list_type == kMovi && !has_movi) {
      layout.movi.MoviStart = c.data + 4;
      layout.movi.MoviEnd = c.end;
      has_movi = true;
    } else if (c.code == kIdx1 && !idx1) {
      idx1 = c;
    }
  });
  if (!has_header) Damaged(file, "no header list");
  if (!has_movi) Damaged(file, "no movi list");

  // OpenDML files go on in "RIFF AVIX" forms, whose frames idx1 does not list.
  std::vector<MoviRange> extensions;
  for (std::int64_t position = riff_end + (riff_end & 1); position + 12 <= file_size;) {
    std::array<std::uint8_t, 12> b{};
    file.ReadAt(position, b);
    if (LoadU32(b, 0) != kRiff || LoadU32(b, 8) != kAvix) break;
    const std::uint32_t size = LoadU32(b, 4);
    const std::int64_t end = (size == 0 || size == 0xFFFFFFFF)
                                 ? file_size
                                 : std::min<std::int64_t>(file_size, position + 8 + size);
    WalkChunks(file, position + 12, end, [&](const Chunk& c) {
      if (c.code == kList && c.list_type == kMovi) extensions.push_back({c.end, c.data + 4});
    });
    position = end + (end & 1);
  }

  const auto codes = FrameCodes(layout.stream_number);
  if (idx1 && extensions.empty()) layout.frames = FramesFromIndex(file, *idx1, layout, codes);
  if (layout.frames.empty()) {
    WalkMovi(file, layout.movi.MoviStart, layout.movi.MoviEnd, codes, layout.frames, 0);
    for (const MoviRange& extension : extensions) {
      WalkMovi(file, extension.MoviStart, extension.MoviEnd, codes, layout.frames, 0);
    }
  }

  // The height is checked before it is made positive: the most negative value has no
  // positive counterpart.
  const std::int64_t height = layout.header.biHeight;
  CheckPictureSize(layout.header.biWidth, height < 0 ? -height : height, file.name());
  if (height < 0) {
    layout.top_down = true;
    layout.header.biHeight = static_cast<std::int32_t>(-height);
  }
  if (layout.frames.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    Damaged(file, "more frame chunks than a video can have");
  }
  // A picture larger than the whole file cannot be in any of its frames; refusing it here
  // keeps the commands from making buffers for it.
  const std::int64_t pixel_bytes = std::max(1, layout.header.biBitCount / 8);
  if (!layout.frames.empty() &&
      std::int64_t{layout.header.biWidth} * layout.header.biHeight * pixel_bytes > file_size) {
    Damaged(file, "its frames are too short for a picture of " +
                      std::to_string(layout.header.biWidth) + " x " +
                      std::to_string(layout.header.biHeight));
  }
  return layout;
}

void ReadAviHeaders(BinaryFile& file, BitmapHeader& header, AviStreamHeader& stream,
                    AviMainHeader& main, const TitleSink& title) {
  const AviLayout layout = ParseAviLayout(file, title);
  header.biSize = layout.header.biSize;
  header.biWidth = layout.header.biWidth;
  header.biHeight = layout.header.biHeight;
  header.biPlanes = layout.header.biPlanes;
  header.biBitCount = layout.header.biBitCount;
  header.biCompression = layout.header.biCompression;
  header.biSizeImage = layout.header.biSizeImage;
  header.biXPelsPerMeter = layout.header.biXPelsPerMeter;
  header.biYPelsPerMeter = layout.header.biYPelsPerMeter;
  header.biClrUsed = layout.header.biClrUsed;
  header.biClrImportant = layout.header.biClrImportant;
  stream = layout.stream;
  main = layout.main;
}

MoviRange FindMoviList(BinaryFile& file, const TitleSink& title) {
  const AviLayout layout = ParseAviLayout(file, title);
  file.Seek(layout.movi.MoviStart);
  return layout.movi;
}

bool HeadersMatch(const BitmapHeader& a, const BitmapHeader& b) {
  return a.biWidth == b.biWidth && a.biHeight == b.biHeight && a.biBitCount == b.biBitCount;
}

AviReader::AviReader(const std::string& path, BinaryFile::Mode mode, const TitleSink& title)
    : file_(path, mode), layout_(ParseAviLayout(file_, title)) {}

void AviReader::RequireTrueColour() const {
  const BitmapHeader& h = layout_.header;
  if (h.biBitCount == 24 && h.biCompression == 0) return;
  std::string what;
  if (h.biCompression != 0) {
    what = "compressed (" + PrintableFourcc(FourccText(h.biCompression)) + ")";
  } else {
    what = std::to_string(h.biBitCount) + "-bit";
  }
  throw Error("Only uncompressed 24-bit videos can be used; this one is " + what + ": " +
              file_.name());
}

void AviReader::CheckFrameNumber(std::int64_t n) const {
  if (n < 0 || n >= frame_count()) {
    const std::string frames = frame_count() == 0
                                   ? "it has no frames"
                                   : "frames 0 to " + std::to_string(frame_count() - 1);
    throw Error("Frame " + std::to_string(n) + " is not in the video (" + frames +
                "): " + file_.name());
  }
}

std::int64_t AviReader::FramePosition(int n) const {
  CheckFrameNumber(n);
  return layout_.frames[static_cast<std::size_t>(n)].data_position;
}

std::size_t AviReader::ChunkRowBytes(int n, std::size_t pixel_bytes) const {
  CheckFrameNumber(n);
  const std::size_t height = static_cast<std::size_t>(layout_.header.biHeight);
  const std::size_t tight = static_cast<std::size_t>(layout_.header.biWidth) * pixel_bytes;
  const std::size_t padded = (tight + 3) / 4 * 4;
  const std::size_t size = layout_.frames[static_cast<std::size_t>(n)].size;
  if (size >= padded * height) return padded;
  if (size >= tight * height) return tight;
  throw Error("Hibas scanline!");
}

std::vector<std::span<std::uint8_t>> AviReader::RowParts(int n, std::uint8_t* top_row,
                                                         std::size_t stride, std::size_t row_bytes,
                                                         std::size_t file_row_bytes,
                                                         bool want_bottom_up) {
  (void)n;
  const int height = layout_.header.biHeight;
  const std::size_t pad = file_row_bytes - row_bytes;
  if (padding_.size() < 4) padding_.resize(4);
  std::vector<std::span<std::uint8_t>> parts;
  parts.reserve(static_cast<std::size_t>(height) * (pad ? 2 : 1));
  // File row i holds picture row i in a top-down file and row height - 1 - i otherwise.
  const bool reverse = layout_.top_down == want_bottom_up;
  for (int i = 0; i < height; ++i) {
    const int target = reverse ? height - 1 - i : i;
    parts.emplace_back(top_row + static_cast<std::size_t>(target) * stride, row_bytes);
    if (pad) parts.emplace_back(padding_.data(), pad);
  }
  return parts;
}

void AviReader::ReadFrame(int n, FrameBuffer& out) {
  RequireTrueColour();
  const std::size_t file_row = ChunkRowBytes(n, 3);
  if (out.width() != width() || out.height() != height()) out = FrameBuffer(width(), height());
  const auto parts = RowParts(n, out.row(0), out.stride(), out.stride(), file_row, false);
  file_.ReadScattered(FramePosition(n), parts);
}

FrameBuffer AviReader::ReadFrame(int n) {
  FrameBuffer out(width(), height());
  ReadFrame(n, out);
  return out;
}

void AviReader::ReadFrameBottomUp(int n, std::span<std::uint8_t> out) {
  RequireTrueColour();
  const std::size_t file_row = ChunkRowBytes(n, 3);
  const std::size_t tight = static_cast<std::size_t>(width()) * 3;
  const std::size_t padded = PaddedRowBytes(width());
  if (out.size() != padded * static_cast<std::size_t>(height())) {
    throw Error("Internal error: wrong frame buffer size");
  }
  const auto parts = RowParts(n, out.data(), padded, file_row == padded ? padded : tight,
                              file_row == padded ? padded : tight, true);
  file_.ReadScattered(FramePosition(n), parts);
  if (padded != tight) {
    for (int y = 0; y < height(); ++y) {
      std::memset(out.data() + static_cast<std::size_t>(y) * padded + tight, 0, padded - tight);
    }
  }
}

void AviReader::WriteFrame(int n, const FrameBuffer& picture) {
  RequireTrueColour();
  if (picture.width() != width() || picture.height() != height()) {
    throw Error("Internal error: a frame of another size cannot be written into " + path());
  }
  const std::size_t file_row = ChunkRowBytes(n, 3);
  static constexpr std::uint8_t kZeros[4] = {0, 0, 0, 0};
  const std::size_t pad = file_row - picture.stride();
  std::vector<std::span<const std::uint8_t>> parts;
  parts.reserve(static_cast<std::size_t>(height()) * 2);
  for (int i = 0; i < height(); ++i) {
    const int y = layout_.top_down ? i : height() - 1 - i;
    parts.emplace_back(picture.row(y), picture.stride());
    if (pad) parts.emplace_back(kZeros, pad);
  }
  file_.WriteGathered(FramePosition(n), parts);
}

std::vector<std::uint8_t> AviReader::ReadIndexedFrame(int n) {
  const std::size_t file_row = ChunkRowBytes(n, 1);
  const std::size_t w = static_cast<std::size_t>(width());
  std::vector<std::uint8_t> out(w * static_cast<std::size_t>(height()));
  const auto parts = RowParts(n, out.data(), w, w, file_row, false);
  file_.ReadScattered(FramePosition(n), parts);
  return out;
}

}  // namespace aviedit
