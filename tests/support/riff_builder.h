#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/frame_buffer.h"

namespace aviedit::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(Bytes& b, std::uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}
inline void PutCode(Bytes& b, const std::string& code) {
  b.insert(b.end(), code.begin(), code.end());
}

// A chunk: code, size, data, a pad byte when the size is odd.
inline Bytes Chunk(const std::string& code, const Bytes& data) {
  Bytes b;
  PutCode(b, code);
  PutU32(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() % 2) b.push_back(0);
  return b;
}

inline Bytes List(const std::string& type, const std::vector<Bytes>& children,
                  const std::string& code = "LIST") {
  Bytes data;
  PutCode(data, type);
  for (const Bytes& c : children) data.insert(data.end(), c.begin(), c.end());
  return Chunk(code, data);
}

// How a hand-made video is laid out: every variation common writers produce.
struct AviRecipe {
  int width = 8;
  int height = 4;  // negative: rows stored top-down
  int bit_count = 24;
  std::uint32_t compression = 0;
  std::vector<FrameBuffer> frames;
  std::string frame_code = "00dc";
  bool padded_rows = true;       // rows of the chunk padded to 4 bytes
  std::uint8_t row_padding = 0;  // the value of every padding byte of a padded row
  enum class Index { kNone, kFromMovi, kFromFileStart } index = Index::kFromMovi;
  bool audio_stream = false;          // a second stream whose chunks stand between the frames
  Bytes audio_format = Bytes(18, 0);  // its strf
  std::vector<Bytes> audio_chunks;    // its chunk before each frame; empty: 7 bytes of 0x55
  bool rec_groups = false;            // each frame inside a "LIST rec " group
  bool junk_in_movi = false;
  bool info_list = false;                      // "LIST INFO" and JUNK between hdrl and movi
  bool streamed_sizes = false;                 // RIFF and movi sizes left at 0xFFFFFFFF
  int palette_entries = 0;                     // strf bytes behind the info header
  std::uint32_t declared_frames = 0xFFFFFFFF;  // dwTotalFrames; default: the frame count
  std::uint32_t rate = 25, scale = 1;
};

inline Bytes FrameData(const AviRecipe& r, const FrameBuffer& f) {
  const int h = r.height < 0 ? -r.height : r.height;
  const std::size_t row = r.padded_rows ? PaddedRowBytes(r.width) : f.stride();
  Bytes b;
  for (int i = 0; i < h; ++i) {
    const int y = r.height < 0 ? i : h - 1 - i;
    b.insert(b.end(), f.row(y), f.row(y) + f.stride());
    b.resize(b.size() + (row - f.stride()), r.row_padding);
  }
  return b;
}

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Overwrites the 32-bit value at `at`: a size known only once what it counts is built.
inline void SetU32At(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline Bytes MainHeaderData(const AviRecipe& r) {
  const std::uint32_t frames = static_cast<std::uint32_t>(r.frames.size());
  Bytes avih;
  for (std::uint32_t v :
       {40000u, 0u, 0u, 16u, r.declared_frames == 0xFFFFFFFF ? frames : r.declared_frames, 0u,
        r.audio_stream ? 2u : 1u, 0u, static_cast<std::uint32_t>(r.width),
        static_cast<std::uint32_t>(r.height < 0 ? -r.height : r.height), 0u, 0u, 0u, 0u}) {
    PutU32(avih, v);
  }
  return avih;
}

inline Bytes StreamHeaderData(const AviRecipe& r) {
  const std::uint32_t frames = static_cast<std::uint32_t>(r.frames.size());
  Bytes strh;
  PutCode(strh, "vids");
  PutCode(strh, "DIB ");
  for (std::uint32_t v : {0u, 0u, 0u, r.scale, r.rate, 0u, frames, 0u, 0xFFFFFFFFu, 0u})
    PutU32(strh, v);
  for (int i = 0; i < 4; ++i) PutU16(strh, 0);
  return strh;
}

inline Bytes StreamFormatData(const AviRecipe& r) {
  Bytes strf;
  PutU32(strf, 40);
  PutU32(strf, static_cast<std::uint32_t>(r.width));
  PutU32(strf, static_cast<std::uint32_t>(r.height));
  PutU16(strf, 1);
  PutU16(strf, static_cast<std::uint32_t>(r.bit_count));
  PutU32(strf, r.compression);
  for (int i = 0; i < 3; ++i) PutU32(strf, 0);  // biSizeImage, resolution
  PutU32(strf, static_cast<std::uint32_t>(r.palette_entries));
  PutU32(strf, 0);
  for (int i = 0; i < r.palette_entries; ++i)
    PutU32(strf, static_cast<std::uint32_t>(i * 0x010101));
  return strf;
}

// "LIST hdrl": avih, the video stream, an audio stream if asked, and an odml list.
inline Bytes HeaderList(const AviRecipe& r) {
  std::vector<Bytes> hdrl{
      Chunk("avih", MainHeaderData(r)),
      List("strl", {Chunk("strh", StreamHeaderData(r)), Chunk("strf", StreamFormatData(r)),
                    Chunk("vprp", Bytes(68, 0))})};
  if (r.audio_stream) {
    Bytes ash;
    PutCode(ash, "auds");
    PutU32(ash, 1);
    for (int i = 0; i < 12; ++i) PutU32(ash, 0);
    hdrl.push_back(List("strl", {Chunk("strh", ash), Chunk("strf", r.audio_format)}));
  }
  hdrl.push_back(List("odml", {Chunk("dmlh", Bytes(248, 0))}));
  return List("hdrl", hdrl);
}

// The file up to the movi list: the RIFF header (its size set last), hdrl, INFO and JUNK.
inline Bytes FileHead(const AviRecipe& r) {
  Bytes head;
  PutCode(head, "RIFF");
  PutU32(head, 0);
  PutCode(head, "AVI ");
  Append(head, HeaderList(r));
  if (r.info_list) {
    Bytes name = {'t', 'e', 's', 't', 0};
    Append(head, List("INFO", {Chunk("ISFT", name)}));
    Append(head, Chunk("JUNK", Bytes(13, 0)));
  }
  return head;
}

// The movi list, with where each chunk of it begins for the index.
struct MoviList {
  struct Entry {
    std::string code;
    std::size_t at;  // from the start of the list
    std::size_t size;
  };
  Bytes bytes;
  std::vector<Entry> entries;

  void Add(const std::string& code, const Bytes& data) {
    entries.push_back({code, bytes.size(), data.size()});
    Append(bytes, Chunk(code, data));
  }
};

// One frame's chunk, inside a "LIST rec " group when the recipe asks for one.
inline void AddFrame(const AviRecipe& r, const FrameBuffer& f, MoviList& movi) {
  if (!r.rec_groups) {
    movi.Add(r.frame_code, FrameData(r, f));
    return;
  }
  const std::size_t list_at = movi.bytes.size();
  PutCode(movi.bytes, "LIST");
  PutU32(movi.bytes, 0);
  PutCode(movi.bytes, "rec ");
  movi.Add(r.frame_code, FrameData(r, f));
  SetU32At(movi.bytes, list_at + 4, static_cast<std::uint32_t>(movi.bytes.size() - list_at - 8));
}

inline MoviList BuildMovi(const AviRecipe& r) {
  MoviList movi;
  PutCode(movi.bytes, "LIST");
  PutU32(movi.bytes, 0);
  PutCode(movi.bytes, "movi");
  for (const FrameBuffer& f : r.frames) {
    if (r.junk_in_movi) Append(movi.bytes, Chunk("JUNK", Bytes(5, 0)));
    if (r.audio_stream) {
      const std::size_t k = movi.entries.size() / 2;
      movi.Add("01wb", k < r.audio_chunks.size() ? r.audio_chunks[k] : Bytes(7, 0x55));
    }
    AddFrame(r, f, movi);
  }
  SetU32At(movi.bytes, 4,
           r.streamed_sizes ? 0xFFFFFFFF : static_cast<std::uint32_t>(movi.bytes.size() - 8));
  return movi;
}

// idx1 for the movi list that begins at `movi_start` of the file.
inline Bytes IndexChunk(const AviRecipe& r, const MoviList& movi, std::size_t movi_start) {
  Bytes idx;
  for (const MoviList::Entry& e : movi.entries) {
    PutCode(idx, e.code);
    PutU32(idx, 16);
    // From the movi code, which stands 8 bytes into the list, or from the file start.
    const std::size_t offset =
        r.index == AviRecipe::Index::kFromMovi ? e.at - 8 : movi_start + e.at;
    PutU32(idx, static_cast<std::uint32_t>(offset));
    PutU32(idx, static_cast<std::uint32_t>(e.size));
  }
  return Chunk("idx1", idx);
}

inline Bytes BuildAvi(const AviRecipe& r) {
  Bytes file = FileHead(r);
  const std::size_t movi_start = file.size();
  const MoviList movi = BuildMovi(r);
  Append(file, movi.bytes);
  if (r.index != AviRecipe::Index::kNone) Append(file, IndexChunk(r, movi, movi_start));
  SetU32At(file, 4, r.streamed_sizes ? 0xFFFFFFFF : static_cast<std::uint32_t>(file.size() - 8));
  return file;
}

}  // namespace aviedit::testing
