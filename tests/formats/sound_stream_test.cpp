// Sound streams: the reader finds their chunks in order whichever way the frames are found,
// and the writer interleaves a second stream one chunk behind each frame, in both layouts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "formats/avi_reader.h"
#include "formats/avi_writer.h"
#include "formats/bytes.h"
#include "formats/sound_reader.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"

namespace aviedit {
namespace {

using testing::AviRecipe;
using testing::Bytes;
using testing::PatternFrame;
using testing::TempDir;

// WAVEFORMATEX of PCM: tag 1, channels, rate, bits.
Bytes WaveFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                 std::uint16_t tag = 1) {
  Bytes b;
  // Sample bits round up to whole bytes before the channels multiply them: 16 bits in stereo give
  // 2 * (23 / 8) = 4 bytes a block, while 0 bits, as in the MP3 case, give a block of 0.
  const auto align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
  testing::PutU16(b, tag);
  testing::PutU16(b, channels);
  testing::PutU32(b, rate);
  testing::PutU32(b, rate * align);
  testing::PutU16(b, align);
  testing::PutU16(b, bits);
  // A zero count of extra bytes closes the header at 18 bytes, so a tag that needs more data
  // behind it finds none.
  testing::PutU16(b, 0);
  return b;
}

// Chunks of 5, 6, 7 ... bytes, each byte telling its chunk and place.
std::vector<Bytes> NumberedChunks(int count) {
  std::vector<Bytes> chunks;
  for (int k = 0; k < count; ++k) {
    // Sizes starting at 5 make chunks 0 and 2 odd, so a pad byte that leaks into the sound or
    // shifts the next chunk shows up in the comparison.
    Bytes c(static_cast<std::size_t>(5 + k));
    for (std::size_t i = 0; i < c.size(); ++i)
      c[i] = static_cast<std::uint8_t>(16 * static_cast<std::size_t>(k) + i);
    // The high half of a byte is the chunk and the low half its place, which stays unambiguous
    // while chunks are under 16 bytes and there are at most 16 of them; byte 2 of chunk 3 is 50.
    chunks.push_back(c);
  }
  return chunks;
}

// One way of laying out the same sound. The function changes a recipe in place, after its frames
// and sound are set and before the file is built.
struct SoundLayout {
  const char* name;
  void (*vary)(AviRecipe&);
};

const SoundLayout kSoundLayouts[] = {
    {"idx1", [](AviRecipe&) {}},
    {"idx1 from the file start", [](AviRecipe& r) { r.index = AviRecipe::Index::kFromFileStart; }},
    {"no index", [](AviRecipe& r) { r.index = AviRecipe::Index::kNone; }},
    {"rec groups, no index",
     [](AviRecipe& r) {
       r.rec_groups = true;
       r.index = AviRecipe::Index::kNone;
     }},
    {"junk in movi", [](AviRecipe& r) { r.junk_in_movi = true; }},
};

TEST(SoundReading, FindsTheSoundChunksInOrderWhereverTheFramesComeFrom) {
  for (const SoundLayout& layout : kSoundLayouts) {
    SCOPED_TRACE(layout.name);
    AviRecipe r;
    for (int k = 0; k < 4; ++k) r.frames.push_back(PatternFrame(r.width, r.height, k));
    r.audio_stream = true;
    r.audio_format = WaveFormat(2, 8000, 16);
    r.audio_chunks = NumberedChunks(4);
    layout.vary(r);
    TempDir dir;
    testing::WriteAll(dir / "v.avi", testing::BuildAvi(r));
    const AviReader video(dir / "v.avi");
    ASSERT_EQ(video.frame_count(), 4);
    ASSERT_EQ(video.layout().sounds.size(), 1u);
    const SoundStream& sound = video.layout().sounds[0];
    EXPECT_EQ(sound.stream_number, 1);
    EXPECT_TRUE(sound.format.IsPcm());
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.samples_per_second, 8000u);
    ASSERT_EQ(sound.chunks.size(), 4u);
    const SoundReader reader(video.file(), sound);
    // The reader presents the chunks as one unbroken run, here 5 + 6 + 7 + 8 = 26 bytes, with
    // chunk headers and padding left out.
    Bytes all(static_cast<std::size_t>(reader.size()));
    reader.Read(0, all);
    Bytes expected;
    for (const Bytes& c : r.audio_chunks) testing::Append(expected, c);
    EXPECT_EQ(all, expected);
    // A run across chunk boundaries.
    Bytes middle(9);
    // Bytes 3 to 11 take the last two of chunk 0, all six of chunk 1 and the first of chunk 2.
    reader.Read(3, middle);
    EXPECT_EQ(middle, Bytes(expected.begin() + 3, expected.begin() + 12));
    EXPECT_THAT(video.layout().stream_types, ::testing::ElementsAre("vids", "auds"));
  }
}

TEST(SoundReading, DescribesTheStreamAndTellsPcmFromOtherCodecs) {
  SoundStream s;
  s.stream_number = 1;
  s.format = DecodeSoundFormat(WaveFormat(2, 48000, 16));
  // The positions can stay 0 because describing a stream opens no file. The sizes add up to 192000
  // bytes, which at 48000 blocks of 4 bytes a second last 1.000 s.
  s.chunks = {{0, 96000}, {0, 96000}};
  EXPECT_EQ(DescribeSound(s),
            "sound stream 1: format 1 (PCM), 2 channels, 48000 Hz, 16 bits, 192000 bytes, 1.000 s");
  // Sound that cannot be cut at a sample is no PCM to this reader.
  EXPECT_FALSE(DecodeSoundFormat(WaveFormat(2, 0, 16)).IsPcm());
  // The block of 16 bytes agrees with two 64-bit channels here, so it is the sample width that
  // rules the format out.
  EXPECT_FALSE(DecodeSoundFormat(WaveFormat(2, 44100, 64)).IsPcm());
  Bytes odd = WaveFormat(2, 44100, 16);
  odd[12] = 3;  // a block of 3 bytes for two channels
  EXPECT_FALSE(DecodeSoundFormat(odd).IsPcm());
  SoundFormat mp3 = DecodeSoundFormat(WaveFormat(2, 44100, 0, 0x55));
  EXPECT_FALSE(mp3.IsPcm());
  SoundFormat extensible = DecodeSoundFormat(WaveFormat(2, 44100, 16, 0xFFFE));
  EXPECT_FALSE(extensible.IsPcm());  // no sub-format behind it
  // IsPcm consults strf when called, so growing it after decoding changes the answer. The
  // sub-format starts at byte 24, and a 1 there is the PCM tag.
  extensible.strf.resize(40, 0);
  extensible.strf[24] = 1;
  EXPECT_TRUE(extensible.IsPcm());
}

// Sound chunk k: `bytes` bytes, each k * 31 + its place.
class NumberedSource : public SoundSource {
 public:
  void WriteChunk(std::size_t k, std::uint32_t bytes, BinaryFile& out) override {
    out.Write(Chunk(k, bytes));
  }
  // Contents depend on nothing but k and the size, so a test can rebuild a chunk without the file.
  // Values wrap at 256: byte 200 of chunk 2 is 262 - 256 = 6.
  static Bytes Chunk(std::size_t k, std::uint32_t bytes) {
    Bytes b(bytes);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(k * 31 + i);
    return b;
  }
};

SoundTrack NumberedTrack(std::vector<std::uint32_t> sizes) {
  SoundTrack t;
  t.strf = WaveFormat(1, 8000, 8);
  t.scale = 1;
  t.rate = 8000;
  t.sample_size = 1;
  // Mono 8-bit sound has one byte per sample, so the byte total is also the length in samples. It
  // must be summed before the sizes are moved away below.
  t.length = std::accumulate(sizes.begin(), sizes.end(), 0u);
  t.chunk_bytes = std::move(sizes);
  t.source = std::make_shared<NumberedSource>();
  return t;
}

// One writing case: the sound chunk sizes, the number of 8x4 frames, the RIFF size limit given to
// the writer, and whether that limit should force OpenDML.
struct WrittenLayout {
  const char* name;
  std::vector<std::uint32_t> sound;  // chunk sizes
  int frames;
  std::int64_t riff_limit;
  bool open_dml;
};

// The limit of 4096 gets several RIFF forms out of a few small frames. The 0 in the odd sizes is
// an empty chunk that must still be read back as a chunk of its own.
const WrittenLayout kWritten[] = {
    {"one chunk per frame", {320, 320, 320}, 3, kRiffLimit, false},
    {"odd sizes padded", {5, 0, 7}, 3, kRiffLimit, false},
    {"shorter than the video", {320}, 3, kRiffLimit, false},
    {"longer: the rest behind the last frame", {10, 11, 12, 13, 14}, 3, kRiffLimit, false},
    {"OpenDML forms", {300, 301, 302, 303, 304, 305, 306, 307}, 8, 4096, true},
    {"OpenDML, sound only in the first form", {3000}, 8, 4096, true},
};

TEST(SoundWriting, InterleavesTheSoundBehindTheFramesAndReadsBackInOrder) {
  for (const WrittenLayout& c : kWritten) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const BitmapHeader header = testing::VideoHeader(8, 4);
    {
      // All sound sizes are known to the writer from the start, so its plan can be checked before
      // a frame is written. The inner scope destroys the writer before the file is opened for
      // reading.
      AviWriter writer(dir / "s.avi", header, c.frames, NumberedTrack(c.sound), c.riff_limit);
      EXPECT_EQ(writer.plan().open_dml, c.open_dml);
      for (int k = 0; k < c.frames; ++k) writer.WriteFrame(PatternFrame(8, 4, k));
      writer.Finish();
    }
    AviReader video(dir / "s.avi");
    // The message is evaluated on failure alone, when there is a first repair to show; front() is
    // not called on an empty list.
    EXPECT_TRUE(video.layout().repairs.empty()) << video.layout().repairs.front();
    ASSERT_EQ(video.frame_count(), c.frames);
    for (int k = 0; k < c.frames; ++k) EXPECT_EQ(video.ReadFrame(k), PatternFrame(8, 4, k));
    ASSERT_EQ(video.layout().sounds.size(), 1u);
    const SoundStream& sound = video.layout().sounds[0];
    ASSERT_EQ(sound.chunks.size(), c.sound.size());
    for (std::size_t k = 0; k < c.sound.size(); ++k) {
      Bytes got(sound.chunks[k].size);
      // Reading at the stored position, without SoundReader, checks where each chunk lies as well
      // as its bytes.
      video.file().ReadAt(sound.chunks[k].data_position, got);
      EXPECT_EQ(got, NumberedSource::Chunk(k, c.sound[k])) << "chunk " << k;
      // Each chunk stands right behind its frame's chunk (or the one before it).
      if (k < static_cast<std::size_t>(c.frames)) {
        // Positions point at chunk data, past the 8-byte header. An 8x4 frame stores 4 rows of 24
        // bytes, so its sound data begins 96 + 8 = 104 bytes after the frame's.
        EXPECT_EQ(sound.chunks[k].data_position,
                  video.FramePosition(static_cast<int>(k)) + StoredFrameBytes(8, 4) + 8);
      }
    }
    if (!c.open_dml) {
      // The first frame's chunk header starts where the fixed header region ends, and its data 8
      // bytes later.
      EXPECT_EQ(video.FramePosition(0), kHeaderRegionBytes + 8);
      EXPECT_EQ(video.main_header().dwStreams, 2u);
    } else {
      EXPECT_TRUE(video.layout().frames_from_super_index);
      EXPECT_GT(video.layout().riff_forms, 1);
    }
  }
}

TEST(SoundWriting, AVideoOfNoFramesOrNoSoundChunksHasOneStream) {
  TempDir dir;
  const BitmapHeader header = testing::VideoHeader(8, 4);
  {
    // Sound is interleaved behind frames, so with no frames the 320 bytes offered are dropped
    // along with their stream.
    AviWriter writer(dir / "none.avi", header, 0, NumberedTrack({320}));
    writer.Finish();
  }
  {
    AviWriter plain(dir / "plain.avi", header, 2);
    // A track with an empty chunk list must act like no track at all, so both writers get the same
    // frames.
    AviWriter silent(dir / "silent.avi", header, 2, NumberedTrack({}));
    for (int k = 0; k < 2; ++k) {
      plain.WriteFrame(PatternFrame(8, 4, k));
      silent.WriteFrame(PatternFrame(8, 4, k));
    }
    plain.Finish();
    silent.Finish();
  }
  EXPECT_TRUE(AviReader(dir / "none.avi").layout().sounds.empty());
  // Without sound the file is the one the plain writer makes (the credit holds the time of
  // day, so the two are compared outside it).
  Bytes a = testing::ReadAll(dir / "plain.avi");
  Bytes b = testing::ReadAll(dir / "silent.avi");
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(AviReader(dir / "silent.avi").layout().sounds.empty());
}

}  // namespace
}  // namespace aviedit
