#include "formats/avi_layout.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "formats/bytes.h"
#include "formats/errors.h"
#include "formats/fourcc.h"
#include "formats/frame_buffer.h"
#include "formats/frame_chunks.h"
#include "formats/frame_placement.h"
#include "formats/movi_walk.h"
#include "formats/open_dml_index.h"
#include "formats/riff_chunks.h"

namespace aviedit {
namespace {

constexpr std::uint32_t kAvi = FourccValue("AVI ");
constexpr std::uint32_t kAvix = FourccValue("AVIX");
constexpr std::uint32_t kHdrl = FourccValue("hdrl");
constexpr std::uint32_t kAvih = FourccValue("avih");
constexpr std::uint32_t kStrl = FourccValue("strl");
constexpr std::uint32_t kStrh = FourccValue("strh");
constexpr std::uint32_t kStrf = FourccValue("strf");
constexpr std::uint32_t kMovi = FourccValue("movi");
constexpr std::uint32_t kIdx1 = FourccValue("idx1");
constexpr std::uint32_t kVids = FourccValue("vids");
constexpr std::uint32_t kAuds = FourccValue("auds");
constexpr std::uint32_t kIndx = FourccValue("indx");
constexpr std::uint32_t kOdml = FourccValue("odml");
constexpr std::uint32_t kDmlh = FourccValue("dmlh");
constexpr std::int64_t kFirstChunk = 12;  // behind "RIFF", its size and "AVI "

// Gives the title the file's first code, checks that the file is a RIFF AVI form and
// returns where that form ends.
std::int64_t AviFormEnd(BinaryFile& file, const TitleSink& title) {
  const std::int64_t file_size = file.Size();
  if (file_size >= 4) {
    file.Seek(0);
    const std::string first = Fourccolvas(file);
    if (title) title(first);
  }
  if (file_size < kFirstChunk) throw NotAviError(file.name());
  const RiffForm form = ReadRiffForm(file, 0, file_size);
  if (form.code != kRiff || form.form_type != kAvi) throw NotAviError(file.name());
  return form.end;
}

// The code of the chunk at `position`, or nothing when no chunk header fits there.
std::optional<std::uint32_t> CodeAt(BinaryFile& file, std::int64_t position,
                                    std::int64_t file_size) {
  if (position < 0 || position + 8 > file_size) return std::nullopt;
  file.Seek(position);
  return FourccValue(Fourccolvas(file));
}

// The chunks of the first RIFF form that the reader uses, found by one walk that trusts the
// chunks really there: a movi list that runs past the end of the file (a cut or unclosed
// capture) ends with the file, stream chunks that stand right behind the movi list belong to
// it (its size was too small), and a RIFF size too small for the form's chunks is passed over
// unless an OpenDML extension form follows it. Other damage is refused as before.
struct FormMap {
  std::optional<Chunk> hdrl;
  std::optional<Chunk> movi;
  std::optional<Chunk> idx1;
  std::int64_t declared_end = 0;
  std::vector<std::string> repairs;
};

FormMap MapForm(BinaryFile& file, const TitleSink& title) {
  FormMap map;
  map.declared_end = AviFormEnd(file, title);
  const std::int64_t file_size = file.Size();
  const std::int64_t behind = map.declared_end + (map.declared_end & 1);
  const bool extension_follows =
      behind + 12 <= file_size && CodeAt(file, behind, file_size) == kRiff;
  const std::int64_t limit = extension_follows ? map.declared_end : file_size;
  constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t position = kFirstChunk; position + 8 <= limit;) {
    std::array<std::uint8_t, 12> head{};
    const std::size_t fits = position + 12 <= limit ? 12 : 8;
    file.ReadAt(position, std::span(head).first(fits));
    if (LoadU32(head, 0) == kList && fits < 12) break;  // cut inside a list header
    Chunk c = DecodeChunk(file, std::span(head).first(fits), position, kNoLimit);
    if (c.end == kNoLimit) c.end = c.next = limit;  // a list left open by a streaming writer
    const bool is_movi = c.IsList(kMovi);
    if (c.end > limit) {
      if (is_movi && !map.movi) {
        map.repairs.push_back("movi list cut short by the end of the file");
        c.end = c.next = limit;
      } else if (c.code == kIdx1) {
        map.repairs.push_back("index cut short by the end of the file: ignored");
        break;
      } else if (position >= map.declared_end || map.movi) {
        break;  // a cut index or what stands behind the frames: the frames are walked
      } else {
        Damaged(file, "chunk '" + PrintableFourcc(FourccText(c.code)) + "' at byte " +
                          std::to_string(position) + " runs past the end of its list");
      }
    }
    const auto digit = [&](int i) {
      const auto ch = static_cast<char>((c.code >> (8 * i)) & 0xFF);
      return ch >= '0' && ch <= '9';
    };
    if (map.movi && position == map.movi->next && digit(0) && digit(1) && !map.idx1) {
      // A stream chunk behind the movi list: the list's size said too little.
      if (map.repairs.empty() || map.repairs.back().rfind("movi list size", 0) != 0) {
        map.repairs.push_back("movi list size too small: the chunks behind it taken in");
      }
      map.movi->end = c.end;
      map.movi->next = c.next;
    } else if (c.IsList(kHdrl) && !map.hdrl) {
      map.hdrl = c;
    } else if (is_movi && !map.movi) {
      map.movi = c;
    } else if (c.code == kIdx1 && !map.idx1) {
      map.idx1 = c;
    }
    position = c.next;
  }
  if (map.movi && map.movi->end > map.declared_end && !extension_follows && map.repairs.empty()) {
    map.repairs.push_back("RIFF size too small for its frames: passed over");
  }
  return map;
}

// ---- The header list ----

struct StreamInfo {
  std::optional<AviStreamHeader> strh;
  std::vector<std::uint8_t> strf;
  std::optional<SuperIndexChunk> indx;
};

// The first strh and the first strf of one "LIST strl".
StreamInfo ReadStreamList(BinaryFile& file, const Chunk& strl) {
  StreamInfo info;
  WalkChunks(file, strl.data + 4, strl.end, [&](const Chunk& s) {
    if (s.code == kStrh && !info.strh) {
      info.strh = DecodeStreamHeader(ReadChunkData(file, s, 56), s.size);
    } else if (s.code == kStrf && info.strf.empty()) {
      // A palette follows the info header; 1 MiB holds the largest one with room.
      info.strf = ReadChunkData(file, s, std::size_t{1} << 20);
    } else if (s.code == kIndx && !info.indx) {
      info.indx = SuperIndexChunk{s.data, s.size};
    }
  });
  return info;
}

// The video stream is the first one that says so; a file that names no stream type falls
// back on its first stream with a picture format. -1: there is none.
int ChooseVideoStream(const std::vector<StreamInfo>& streams) {
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (streams[i].strh && FourccValue(streams[i].strh->fccType) == kVids &&
        !streams[i].strf.empty()) {
      return static_cast<int>(i);
    }
  }
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (!streams[i].strf.empty() && !streams[i].strh) return static_cast<int>(i);
  }
  return -1;
}

// Takes the chosen stream's headers, picture format and palette into the layout.
void TakeVideoStream(const BinaryFile& file, const std::vector<StreamInfo>& streams,
                     AviLayout& layout) {
  const int chosen = ChooseVideoStream(streams);
  // Chunk codes carry the stream number in two digits: a stream beyond 99 has no frames.
  if (chosen < 0 || chosen > 99) throw Error("No video stream in the file: " + file.name());
  const StreamInfo& video = streams[static_cast<std::size_t>(chosen)];
  if (video.strf.size() < kInfoHeaderBytes) {
    Damaged(file, "a stream format shorter than a picture header");
  }
  layout.stream_number = chosen;
  if (video.strh) layout.stream = *video.strh;
  if (video.indx) {
    layout.super_index_data = video.indx->data;
    layout.super_index_size = video.indx->size;
  }
  DecodeBitmapHeader(video.strf, layout.header, false);
  const std::size_t palette_start =
      std::clamp<std::size_t>(layout.header.biSize, kInfoHeaderBytes, video.strf.size());
  layout.palette.assign(video.strf.begin() + static_cast<std::ptrdiff_t>(palette_start),
                        video.strf.end());
}

// Notes every stream's type and takes the sound streams (an "auds" strh with a WAVEFORMATEX
// strf) whose number a chunk code can carry; their chunks are listed with the frames.
void TakeSoundStreams(const std::vector<StreamInfo>& streams, AviLayout& layout) {
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const StreamInfo& info = streams[i];
    layout.stream_types.push_back(info.strh ? info.strh->fccType : std::string(4, '\0'));
    if (static_cast<int>(i) == layout.stream_number || i > 99 || !info.strh ||
        FourccValue(info.strh->fccType) != kAuds || info.strf.size() < kWaveFormatBytes) {
      continue;
    }
    SoundStream sound;
    sound.stream_number = static_cast<int>(i);
    sound.strh = *info.strh;
    sound.format = DecodeSoundFormat(info.strf);
    if (info.indx) {
      sound.super_index_data = info.indx->data;
      sound.super_index_size = info.indx->size;
    }
    layout.sounds.push_back(std::move(sound));
  }
}

void ReadHeaderList(BinaryFile& file, const Chunk& hdrl, AviLayout& layout) {
  std::vector<StreamInfo> streams;
  WalkChunks(file, hdrl.data + 4, hdrl.end, [&](const Chunk& c) {
    if (c.code == kAvih) {
      layout.main = DecodeMainHeader(ReadChunkData(file, c, 56), c.size);
    } else if (c.IsList(kStrl)) {
      streams.push_back(ReadStreamList(file, c));
    } else if (c.IsList(kOdml) && !layout.dmlh_frames) {
      if (const std::optional<Chunk> dmlh = FindChunk(file, c.data + 4, c.end, kDmlh)) {
        const std::vector<std::uint8_t> total = ReadChunkData(file, *dmlh, 4);
        if (total.size() == 4) layout.dmlh_frames = LoadU32(total, 0);
      }
    }
  });
  TakeVideoStream(file, streams, layout);
  TakeSoundStreams(streams, layout);
}

// ---- The frames ----

// The movi lists of the "RIFF AVIX" forms that OpenDML files go on in behind the first
// form; idx1 does not list their frames.
std::vector<MoviRange> ExtensionMovies(BinaryFile& file, std::int64_t riff_end) {
  const std::int64_t file_size = file.Size();
  std::vector<MoviRange> extensions;
  for (std::int64_t position = riff_end + (riff_end & 1); position + 12 <= file_size;) {
    const RiffForm form = ReadRiffForm(file, position, file_size);
    if (form.code != kRiff || form.form_type != kAvix) break;
    WalkChunks(file, position + 12, form.end, [&](const Chunk& c) {
      if (c.IsList(kMovi)) extensions.push_back({c.end, c.data + 4});
    });
    position = form.end + (form.end & 1);
  }
  return extensions;
}

// Offsets in idx1 count from the movi code in most files and from the file start in some;
// the first frame entry tells which by where its code is found.
std::int64_t IndexBase(BinaryFile& file, const MoviRange& movi, std::uint32_t code,
                       std::int64_t offset) {
  const std::int64_t file_size = file.Size();
  for (const std::int64_t candidate : {movi.MoviStart - 4, std::int64_t{0}}) {
    if (CodeAt(file, candidate + offset, file_size) == code) return candidate;
  }
  throw DamagedIndex(file, "the index does not point at the frames");
}

// The frames that idx1 lists, or nothing when it lists none. The index is read in pieces, so
// that what it claims to hold costs nothing until it is there; an entry that is no chunk
// code, or a frame that lies where no frame can, makes it a damaged index.
FrameTable FramesFromIndex(BinaryFile& file, const Chunk& idx1,
                           const std::vector<MoviRange>& movies, const FrameCodes& codes,
                           FrameTable::EmptyChunks empty = {}) {
  constexpr std::size_t kPieceEntries = 4096;
  const std::int64_t file_size = file.Size();
  FramePlacement placement(movies, {{idx1.data - 8, idx1.end}});
  FrameTable frames(empty);
  std::optional<std::int64_t> base;
  std::vector<std::uint8_t> piece;
  const std::size_t count = idx1.size / 16;
  for (std::size_t first = 0; first < count; first += kPieceEntries) {
    piece.resize(std::min(kPieceEntries, count - first) * 16);
    file.ReadAt(idx1.data + static_cast<std::int64_t>(first * 16), piece);
    for (std::size_t at = 0; at < piece.size(); at += 16) {
      const std::size_t entry = first + at / 16;
      const std::uint32_t code = LoadU32(piece, at);
      if (!IsMoviChunkCode(code)) {
        throw DamagedIndex(file, "index entry " + std::to_string(entry) + " is not a chunk");
      }
      if (!IsFrameCode(code, codes)) continue;
      const std::int64_t offset = LoadU32(piece, at + 8);
      if (!base) base = IndexBase(file, movies.front(), code, offset);
      const FrameChunk frame =
          IndexedFrame(file, file_size, *base + offset, codes, entry, frames.taken());
      if (const std::optional<std::string> problem =
              placement.Take(frame.data_position - 8, frame.data_position + frame.size)) {
        throw DamagedIndex(file, *problem);
      }
      frames.Append(frame);
    }
  }
  return frames;
}

// Walks the movi lists for the frames, from `start` in the first one, noting the repairs.
void WalkFrames(BinaryFile& file, AviLayout& layout, const std::vector<MoviRange>& extensions,
                std::int64_t start, FrameTable& frames) {
  const FrameCodes codes = FrameCodesOf(layout.stream_number);
  MoviWalkNotes notes;
  WalkMoviList(file, layout.movi, start, codes, frames, notes);
  for (const MoviRange& extension : extensions) {
    if (notes.cut_frame) break;
    WalkMoviList(file, extension, extension.MoviStart, codes, frames, notes);
  }
  layout.repairs.insert(layout.repairs.end(), notes.repairs.begin(), notes.repairs.end());
  if (notes.cut_frame) {
    const std::size_t whole = frames.taken();
    const std::size_t listed = std::max<std::size_t>(whole + 1, layout.main.dwTotalFrames);
    layout.repairs.push_back("last frame cut short: " + std::to_string(whole) + " of " +
                             std::to_string(listed) + " frames read");
  }
}

// Where the frames were found: the sound streams' chunks are taken from the same place.
enum class ChunkSource { kSuperIndex, kLegacyIndex, kWalk };

// The video stream's frame chunks: from the super index when the stream has one that lists
// them; else from idx1 when the file has one and no extension forms (idx1 does not list
// their frames); otherwise (or when an index lists none) by walking every movi list. A
// damaged index, or an idx1 behind whose last frame the movi list holds more, is ignored
// (a repair) and the movi lists are walked.
FrameTable ListFrames(BinaryFile& file, AviLayout& layout, const std::optional<Chunk>& idx1,
                      ChunkSource& source) {
  const std::int64_t riff_end = AviFormEnd(file, {});
  const std::vector<MoviRange> extensions = ExtensionMovies(file, riff_end);
  layout.riff_forms = 1 + static_cast<int>(extensions.size());
  const FrameCodes codes = FrameCodesOf(layout.stream_number);
  FrameTable frames;
  if (layout.super_index_data >= 0) {
    std::vector<MoviRange> movies{layout.movi};
    movies.insert(movies.end(), extensions.begin(), extensions.end());
    try {
      frames = FramesFromSuperIndex(file, {layout.super_index_data, layout.super_index_size},
                                    movies, layout.stream_number, codes);
    } catch (const DamagedIndex& e) {
      layout.repairs.push_back("super index ignored: " + e.problem());
      frames.Clear();
    }
    layout.frames_from_super_index = frames.taken() > 0;
    source = ChunkSource::kSuperIndex;
    if (frames.taken() > 0) return frames;
  }
  if (extensions.empty() && idx1) {
    try {
      frames = FramesFromIndex(file, *idx1, {layout.movi}, codes);
    } catch (const DamagedIndex& e) {
      layout.repairs.push_back("index ignored: " + e.problem());
      frames.Clear();
    }
    if (frames.taken() > 0) {
      // Frames behind the last one that the index lists: it lists fewer than the list holds.
      FrameTable more;
      MoviWalkNotes notes;
      WalkMoviList(file, layout.movi, frames.next_chunk(), codes, more, notes);
      source = ChunkSource::kLegacyIndex;
      if (more.taken() == 0 && !notes.cut_frame) return frames;
      layout.repairs.push_back("index ignored: it lists fewer frames than the movi list holds");
      frames.Clear();
    }
  }
  source = ChunkSource::kWalk;
  WalkFrames(file, layout, extensions, layout.movi.MoviStart, frames);
  return frames;
}

// A sound stream's chunks, from where the frames came: its own super index, idx1, or the
// walk over every movi list. An index that lists none of them, or that is damaged, leaves
// the walk (a repair); the walk's notes are those of the frames' walk and are not repeated.
std::vector<FrameChunk> ListSoundChunks(BinaryFile& file, AviLayout& layout,
                                        const std::optional<Chunk>& idx1, ChunkSource source,
                                        const SoundStream& sound) {
  const std::uint32_t code = SoundCodeOf(sound.stream_number);
  const FrameCodes codes{code, code};
  const std::string name = "sound stream " + std::to_string(sound.stream_number) + " ";
  const std::int64_t riff_end = AviFormEnd(file, {});
  const std::vector<MoviRange> extensions = ExtensionMovies(file, riff_end);
  FrameTable chunks(FrameTable::EmptyChunks::kKeep);
  const auto taken_chunks = [&chunks] {
    return std::vector<FrameChunk>(chunks.chunks().begin(), chunks.chunks().end());
  };
  if (source == ChunkSource::kSuperIndex && sound.super_index_data >= 0) {
    std::vector<MoviRange> movies{layout.movi};
    movies.insert(movies.end(), extensions.begin(), extensions.end());
    try {
      chunks = FramesFromSuperIndex(file, {sound.super_index_data, sound.super_index_size}, movies,
                                    sound.stream_number, codes, FrameTable::EmptyChunks::kKeep);
    } catch (const DamagedIndex& e) {
      layout.repairs.push_back(name + "super index ignored: " + e.problem());
      chunks.Clear();
    }
    if (chunks.taken() > 0) return taken_chunks();
  }
  if (source == ChunkSource::kLegacyIndex && idx1) {
    try {
      chunks = FramesFromIndex(file, *idx1, {layout.movi}, codes, FrameTable::EmptyChunks::kKeep);
    } catch (const DamagedIndex& e) {
      layout.repairs.push_back(name + "index ignored: " + e.problem());
      chunks.Clear();
    }
    if (chunks.taken() > 0) return taken_chunks();
  }
  MoviWalkNotes notes;
  WalkMoviList(file, layout.movi, layout.movi.MoviStart, codes, chunks, notes);
  for (const MoviRange& extension : extensions) {
    if (notes.cut_frame) break;
    WalkMoviList(file, extension, extension.MoviStart, codes, chunks, notes);
  }
  return taken_chunks();
}

// Checks the picture size and makes the height positive, noting a top-down file; refuses a
// frame list that no video can have.
void SettlePicture(const BinaryFile& file, AviLayout& layout) {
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
      std::int64_t{layout.header.biWidth} * layout.header.biHeight * pixel_bytes > file.Size()) {
    Damaged(file, "its frames are too short for a picture of " +
                      std::to_string(layout.header.biWidth) + " x " +
                      std::to_string(layout.header.biHeight));
  }
}

}  // namespace

void ReadAviHeaders(BinaryFile& file, AviLayout& layout, const TitleSink& title) {
  const FormMap map = MapForm(file, title);
  if (!map.hdrl) Damaged(file, "no header list");
  ReadHeaderList(file, *map.hdrl, layout);
}

MoviRange FindMoviList(BinaryFile& file) {
  const FormMap map = MapForm(file, {});
  if (!map.movi) Damaged(file, "no movi list");
  const MoviRange range{map.movi->end, map.movi->data + 4};
  file.Seek(range.MoviStart);
  return range;
}

AviLayout ParseAviLayout(BinaryFile& file, const TitleSink& title) {
  AviLayout layout;
  const FormMap map = MapForm(file, title);
  if (!map.hdrl) Damaged(file, "no header list");
  ReadHeaderList(file, *map.hdrl, layout);
  if (!map.movi) Damaged(file, "no movi list");
  layout.movi = {map.movi->end, map.movi->data + 4};
  layout.repairs = map.repairs;
  ChunkSource source = ChunkSource::kWalk;
  layout.frames = ListFrames(file, layout, map.idx1, source);
  layout.dropped_frames = layout.frames.dropped();
  for (SoundStream& sound : layout.sounds) {
    sound.chunks = ListSoundChunks(file, layout, map.idx1, source, sound);
  }
  SettlePicture(file, layout);
  return layout;
}

}  // namespace aviedit
