#include "formats/open_dml_chunks.h"

#include <stdexcept>

#include "formats/avi_header_chunks.h"
#include "formats/bytes.h"
#include "formats/fourcc.h"
#include "formats/sound_track.h"

namespace aviedit {
namespace {

constexpr std::uint8_t kIndexOfIndexes = 0;
constexpr std::uint8_t kIndexOfChunks = 1;

// The header shared by the super index and the standard indexes: longs per entry, sub-type,
// type, entries in use and the code of the chunks indexed.
void IndexHeader(ByteSink& b, std::uint16_t longs_per_entry, std::uint8_t type,
                 std::uint32_t entries, std::uint32_t code = kFrameCode) {
  b.U16(longs_per_entry);
  b.U8(0);
  b.U8(type);
  b.U32(entries);
  fourccir(b, code);
}

void U64(ByteSink& b, std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  b.U32(static_cast<std::uint32_t>(u));
  b.U32(static_cast<std::uint32_t>(u >> 32));
}

std::uint32_t U32Size(std::int64_t size) { return static_cast<std::uint32_t>(size); }

std::int64_t StandardIndexBytes(const RiffPart& part) {
  return 32 + 8 * std::int64_t{part.frame_count};
}

void SuperIndex(ByteSink& b, const AviPlan& plan) {
  const auto entries = static_cast<std::uint32_t>(plan.parts.size());
  fourccir(b, FourccValue("indx"));
  b.U32(24 + 16 * entries);
  IndexHeader(b, 4, kIndexOfIndexes, entries);
  b.Fill(0, 12);
  for (const RiffPart& part : plan.parts) {
    U64(b, part.index_start);
    b.U32(U32Size(StandardIndexBytes(part)));
    b.U32(static_cast<std::uint32_t>(part.frame_count));
  }
}

std::int64_t SoundIndexBytes(const RiffPart& part) {
  return 32 + 8 * std::int64_t{part.sound_count};
}

// The sound stream's super index, with room for one entry per form; the forms without sound
// chunks have none, and the room they leave is zeros.
std::vector<std::uint8_t> SoundSuperIndex(const AviPlan& plan) {
  std::uint32_t used = 0;
  for (const RiffPart& part : plan.parts) used += part.sound_count > 0 ? 1 : 0;
  const auto room = static_cast<std::uint32_t>(plan.parts.size());
  ByteSink b;
  fourccir(b, FourccValue("indx"));
  b.U32(24 + 16 * room);
  IndexHeader(b, 4, kIndexOfIndexes, used, kSoundCode);
  b.Fill(0, 12);
  for (const RiffPart& part : plan.parts) {
    if (part.sound_count == 0) continue;
    U64(b, part.sound_index_start);
    b.U32(U32Size(SoundIndexBytes(part)));
    // The duration in the stream's own units: its blocks.
    std::uint64_t bytes = 0;
    for (std::int32_t k = part.first_sound; k < part.first_sound + part.sound_count; ++k) {
      bytes += plan.sound_bytes[static_cast<std::size_t>(k)];
    }
    b.U32(static_cast<std::uint32_t>(bytes));
  }
  b.Fill(0, 16 * std::size_t{room - used});
  return std::move(b.bytes());
}

void OpenDmlList(ByteSink& b, std::int32_t frames) {
  fourccir(b, FourccValue("LIST"));
  b.U32(4 + 8 + 248);
  fourccir(b, FourccValue("odml"));
  fourccir(b, FourccValue("dmlh"));
  b.U32(248);
  b.U32(static_cast<std::uint32_t>(frames));
  b.Fill(0, 244);
}

// The size field of a chunk or list whose data begins behind the field at `at` and ends
// where `end` is.
void SetSizeAt(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t end) {
  const auto v = static_cast<std::uint32_t>(end - at - 4);
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> OpenDmlHeader(const AviPlan& plan, const BitmapHeader& header,
                                        const SoundTrack* sound) {
  const std::int32_t w = header.biWidth;
  const std::int32_t h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const RiffPart& first = plan.parts.front();
  ByteSink b;
  fourccir(b, FourccValue("RIFF"));
  b.U32(U32Size(first.bytes - 8));
  fourccir(b, FourccValue("AVI "));
  fourccir(b, FourccValue("LIST"));
  const std::size_t hdrl_size = b.size();
  b.U32(0);
  fourccir(b, FourccValue("hdrl"));
  MainHeaderChunk(b, static_cast<std::uint32_t>(first.frame_count), w, h, sound ? 2 : 1);
  fourccir(b, FourccValue("LIST"));
  const std::size_t strl_size = b.size();
  b.U32(0);
  fourccir(b, FourccValue("strl"));
  StreamHeaderChunk(b, static_cast<std::uint32_t>(plan.frame_count), w, h);
  StreamFormatChunk(b, header, h);
  SuperIndex(b, plan);
  fourccir(b, FourccValue("JUNK"));
  b.U32(static_cast<std::uint32_t>(kCreditRecordBytes));
  CreditRecords(b);
  SetSizeAt(b.bytes(), strl_size, b.size());
  if (sound) SoundStreamList(b, *sound, SoundSuperIndex(plan));
  OpenDmlList(b, plan.frame_count);
  SetSizeAt(b.bytes(), hdrl_size, b.size());
  fourccir(b, FourccValue("LIST"));
  b.U32(U32Size(first.index_start + StandardIndexBytes(first) - first.movi_start + 4));
  fourccir(b, FourccValue("movi"));
  if (static_cast<std::int64_t>(b.size()) != plan.header_bytes) {
    throw std::logic_error("Internal error: the OpenDML header does not match its plan");
  }
  return std::move(b.bytes());
}

std::vector<std::uint8_t> StandardIndex(const AviPlan& plan, const RiffPart& part) {
  ByteSink b;
  fourccir(b, FourccValue("ix00"));
  b.U32(U32Size(StandardIndexBytes(part) - 8));
  IndexHeader(b, 2, kIndexOfChunks, static_cast<std::uint32_t>(part.frame_count));
  const std::int64_t base = part.movi_start - 4;  // the "movi" code
  U64(b, base);
  b.U32(0);
  for (std::int32_t k = 0; k < part.frame_count; ++k) {
    // The offset of the frame's data, behind its chunk header; every frame is a key frame.
    b.U32(U32Size(plan.ChunkPosition(part.first_frame + k) + 8 - base));
    b.U32(plan.frame_bytes);
  }
  return std::move(b.bytes());
}

std::vector<std::uint8_t> SoundStandardIndex(const AviPlan& plan, const RiffPart& part) {
  ByteSink b;
  fourccir(b, FourccValue("ix01"));
  b.U32(U32Size(SoundIndexBytes(part) - 8));
  IndexHeader(b, 2, kIndexOfChunks, static_cast<std::uint32_t>(part.sound_count), kSoundCode);
  const std::int64_t base = part.movi_start - 4;
  U64(b, base);
  b.U32(0);
  for (std::int32_t k = part.first_sound; k < part.first_sound + part.sound_count; ++k) {
    const auto at = static_cast<std::size_t>(k);
    b.U32(U32Size(plan.sound_at[at] + 8 - base));
    b.U32(plan.sound_bytes[at]);
  }
  return std::move(b.bytes());
}

std::vector<std::uint8_t> LegacyIndex(const AviPlan& plan) {
  const RiffPart& first = plan.parts.front();
  ByteSink b;
  fourccir(b, FourccValue("idx1"));
  b.U32(static_cast<std::uint32_t>(first.frame_count + first.sound_count) * 16);
  const std::int64_t base = first.movi_start - 4;
  for (std::int32_t k = 0; k < first.frame_count; ++k) {
    fourccir(b, kFrameCode);
    b.U32(16);
    b.U32(U32Size(plan.ChunkPosition(k) - base));
    b.U32(plan.frame_bytes);
    // Each sound chunk is listed in file order, behind the frame it follows; every one is a
    // key frame.
    const auto [begin, end] = plan.SoundBehindFrame(k);
    for (std::int32_t s = begin; s < end; ++s) {
      const auto at = static_cast<std::size_t>(s);
      fourccir(b, kSoundCode);
      b.U32(16);
      b.U32(U32Size(plan.sound_at[at] - base));
      b.U32(plan.sound_bytes[at]);
    }
  }
  return std::move(b.bytes());
}

std::vector<std::uint8_t> ExtensionHeader(const RiffPart& part) {
  ByteSink b;
  fourccir(b, FourccValue("RIFF"));
  b.U32(U32Size(part.bytes - 8));
  fourccir(b, FourccValue("AVIX"));
  fourccir(b, FourccValue("LIST"));
  b.U32(U32Size(part.bytes - 20));  // the movi list runs to the end of the form
  fourccir(b, FourccValue("movi"));
  return std::move(b.bytes());
}

}  // namespace aviedit
