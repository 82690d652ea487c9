// The frame table against a plain list of every frame, over patterns of chunks with bytes and
// chunks of none (dropped frames).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/frame_table.h"

namespace aviedit {
namespace {

// Chunks in file order: a letter is a chunk with bytes, '.' one of none. Each chunk stands
// 100 bytes behind the one before; a letter's size is its place in the alphabet.
std::vector<FrameChunk> ChunksOf(const std::string& pattern) {
  std::vector<FrameChunk> chunks;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const char c = pattern[k];
    chunks.push_back({static_cast<std::int64_t>(100 * (k + 1)),
                      c == '.' ? 0u : static_cast<std::uint32_t>(c - 'a' + 1)});
  }
  return chunks;
}

// Every frame as players show it: a chunk of no bytes shows the frame before it again, and one
// in front of the first frame shows nothing.
std::vector<FrameChunk> Expanded(const std::vector<FrameChunk>& chunks) {
  std::vector<FrameChunk> frames;
  for (const FrameChunk& chunk : chunks) {
    if (chunk.size > 0) {
      frames.push_back(chunk);
    } else if (!frames.empty()) {
      frames.push_back(frames.back());
    }
  }
  return frames;
}

TEST(FrameTable, GivesEveryFrameAsAPlainListWould) {
  for (const std::string pattern :
       {"", "a", "...", "abc", "a.b", "..a..b", "a...b.c..", "a.b.c.d.e", ".a....bcd...e.", "ab...",
        "a..........................b"}) {
    SCOPED_TRACE("'" + pattern + "'");
    const std::vector<FrameChunk> chunks = ChunksOf(pattern);
    FrameTable table;
    for (const FrameChunk& chunk : chunks) table.Append(chunk);
    const std::vector<FrameChunk> frames = Expanded(chunks);
    ASSERT_EQ(table.size(), frames.size());
    EXPECT_EQ(table.empty(), frames.empty());
    for (std::size_t n = 0; n < frames.size(); ++n) EXPECT_EQ(table[n], frames[n]) << "frame " << n;

    std::vector<FrameChunk> with_bytes;
    for (const FrameChunk& chunk : chunks) {
      if (chunk.size > 0) with_bytes.push_back(chunk);
    }
    EXPECT_EQ(std::vector<FrameChunk>(table.chunks().begin(), table.chunks().end()), with_bytes);
    EXPECT_EQ(table.dropped(), chunks.size() - with_bytes.size());
    EXPECT_EQ(table.taken(), chunks.size());
  }
}

TEST(FrameTable, NextChunkStandsBehindTheLastChunkTakenPaddedToEvenSize) {
  FrameTable table;
  EXPECT_EQ(table.next_chunk(), 0);
  table.Append({100, 7});
  EXPECT_EQ(table.next_chunk(), 108);
  table.Append({116, 0});  // a dropped frame counts: the chunk behind it stands behind it
  EXPECT_EQ(table.next_chunk(), 116);
  table.Append({124, 12});
  EXPECT_EQ(table.next_chunk(), 136);
  table.Clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.taken(), 0u);
  EXPECT_EQ(table.next_chunk(), 0);
}

}  // namespace
}  // namespace aviedit
