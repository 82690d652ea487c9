// Writes one of the crafted files whose cost the hostile row measures, without holding it in
// memory:
//
//   hostile_avi no-frames-16384  OUT.avi   a video of 16384 x 16384 that holds no frames
//   hostile_avi sparse-idx1-4g   OUT.avi   3 frames and an idx1 that claims 4 GiB of holes
//   hostile_avi empty-junk-400m  OUT.avi   a 400 MiB movi list of empty JUNK chunks
//   hostile_avi empty-00dc-400m  OUT.avi   one frame and a 400 MiB movi list of empty 00dc
//                                          chunks (dropped frames)
//   hostile_avi repeated-idx1-3m OUT.avi   one frame that 3 million idx1 entries list
//   hostile_avi entry-in-idx1    OUT.avi   3 frames, the second idx1 entry pointing at the
//                                          frame code of the first entry, inside idx1

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "support/fixtures.h"
#include "support/riff_builder.h"

using namespace aviedit;
using testing::Bytes;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

void Write(std::ofstream& out, const Bytes& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteU32At(std::ofstream& out, std::uint64_t at, std::uint64_t value) {
  Bytes b;
  testing::PutU32(b, static_cast<std::uint32_t>(value));
  out.seekp(static_cast<std::streamoff>(at));
  Write(out, b);
}

// Writes the head of `r`, a movi list holding `frame` (when given) and `count` copies of the
// empty chunk `code`, and sets the list's and the RIFF form's sizes.
void EmptyChunks(std::ofstream& out, const testing::AviRecipe& r, bool frame,
                 const std::string& code, std::uint64_t count) {
  const Bytes head = testing::FileHead(r);
  Write(out, head);
  Bytes movi;
  testing::PutCode(movi, "LIST");
  testing::PutU32(movi, 0);
  testing::PutCode(movi, "movi");
  if (frame) testing::Append(movi, testing::Chunk("00dc", testing::FrameData(r, r.frames[0])));
  Write(out, movi);
  Bytes block;
  for (int k = 0; k < 65536; ++k) testing::Append(block, testing::Chunk(code, {}));
  const std::uint64_t per_block = 65536;
  for (std::uint64_t done = 0; done < count; done += per_block) Write(out, block);
  const std::uint64_t end = static_cast<std::uint64_t>(out.tellp());
  WriteU32At(out, head.size() + 4, end - head.size() - 8);
  WriteU32At(out, 4, end - 8);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: hostile_avi KIND OUT.avi\n";
    return 2;
  }
  const std::string kind = argv[1];
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  testing::AviRecipe r;
  r.frames.push_back(testing::PatternFrame(8, 4, 0));
  if (kind == "no-frames-16384") {
    r.width = r.height = 16384;
    r.frames.clear();
    r.index = testing::AviRecipe::Index::kNone;
    Write(out, testing::BuildAvi(r));
  } else if (kind == "sparse-idx1-4g") {
    r.frames.push_back(testing::PatternFrame(8, 4, 1));
    r.frames.push_back(testing::PatternFrame(8, 4, 2));
    Bytes file = testing::BuildAvi(r);
    // idx1 is the last chunk: it now claims what is left of 4 GiB, all of it holes.
    const std::uint64_t idx1 = file.size() - (16 * r.frames.size() + 8);
    const std::uint64_t end = 4 * 1024 * kMiB - 2;
    testing::SetU32At(file, idx1 + 4, static_cast<std::uint32_t>(end - idx1 - 8));
    testing::SetU32At(file, 4, static_cast<std::uint32_t>(end - 8));
    Write(out, file);
    out.seekp(static_cast<std::streamoff>(end - 1));
    out.put('\0');
  } else if (kind == "empty-junk-400m") {
    EmptyChunks(out, r, true, "JUNK", 400 * kMiB / 8);
  } else if (kind == "empty-00dc-400m") {
    EmptyChunks(out, r, true, "00dc", 400 * kMiB / 8);
  } else if (kind == "repeated-idx1-3m") {
    Bytes file = testing::BuildAvi(r);
    const std::uint64_t idx1 = file.size() - 24;
    const Bytes entry(file.begin() + static_cast<std::ptrdiff_t>(idx1 + 8), file.end());
    constexpr std::uint64_t kEntries = 3'000'000;
    file.resize(idx1 + 8);
    testing::SetU32At(file, idx1 + 4, static_cast<std::uint32_t>(16 * kEntries));
    testing::SetU32At(file, 4, static_cast<std::uint32_t>(file.size() + 16 * kEntries - 8));
    Write(out, file);
    Bytes block;
    for (int k = 0; k < 1000; ++k) testing::Append(block, entry);
    for (std::uint64_t done = 0; done < kEntries; done += 1000) Write(out, block);
  } else if (kind == "entry-in-idx1") {
    r.frames.push_back(testing::PatternFrame(8, 4, 1));
    r.frames.push_back(testing::PatternFrame(8, 4, 2));
    Bytes file = testing::BuildAvi(r);
    // Offsets count from the movi code, 8 bytes into the list behind the head.
    const std::uint64_t movi_code = testing::FileHead(r).size() + 8;
    const std::uint64_t idx1 = file.size() - (16 * r.frames.size() + 8);
    testing::SetU32At(file, idx1 + 8 + 16 + 8, static_cast<std::uint32_t>(idx1 + 8 - movi_code));
    Write(out, file);
  } else {
    std::cerr << "hostile_avi: no such kind: " << kind << "\n";
    return 2;
  }
  out.close();
  if (!out) {
    std::cerr << "hostile_avi: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
