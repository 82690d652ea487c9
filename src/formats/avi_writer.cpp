/*
 * Writes a new video front to back, following a plan that fixes every position beforehand. The
 * constructors check the size, make the plan and write the header with its final sizes, so the
 * frame count must be known at the start. Each frame then goes through BeginChunk, its pixel rows
 * and EndFrame, which adds the sound chunks behind it; BeginChunk also closes a full OpenDML form
 * and opens the next. WriteIndex accepts exactly the declared number of frames, and Finish writes
 * the index if need be and commits the output.
 */
#include "formats/avi_writer.h"

#include <limits>
#include <stdexcept>

#include "formats/avi_header_chunks.h"
#include "formats/bytes.h"
#include "formats/errors.h"
#include "formats/fourcc.h"
#include "formats/open_dml_chunks.h"
#include "formats/row_spans.h"
#include "formats/sound_track.h"

namespace aviedit {
namespace {

constexpr std::uint32_t kRegion = static_cast<std::uint32_t>(kHeaderRegionBytes);
// The "LIST" size "movi" that ends the header region; the lists before it run up to it.
constexpr std::uint32_t kMoviListAt = kRegion - 12;

// The size field of a list or chunk whose data runs from behind that field to kMoviListAt.
std::uint32_t SizeToMoviList(const ByteSink& b) {
  // The size field itself is not in b yet, hence the 4 added. What b holds must end before
  // kMoviListAt, since the subtraction is unsigned.
  return kMoviListAt - static_cast<std::uint32_t>(b.size() + 4);
}

// A JUNK chunk with the credit and the time of writing, zeros up to the movi list.
void CreditJunk(ByteSink& b) {
  fourccir(b, FourccValue("JUNK"));
  b.U32(SizeToMoviList(b));
  CreditRecords(b);
  // The zeros bring b to exactly kMoviListAt, where the caller appends the 12 bytes of the movi
  // list header; the first frame chunk then starts at the end of the region.
  b.Fill(0, kMoviListAt - b.size());
}

std::string TooLargeText(std::int64_t frame_count, std::int32_t width, std::int32_t height) {
  return "The output would be larger than an AVI file can hold (" + std::to_string(frame_count) +
         " frames of " + std::to_string(width) + " x " + std::to_string(height) + ")";
}

// The 4620-byte layout keeps every size and offset in 32 bits.
void CheckOldLayoutFits(std::int64_t frame_count, std::int32_t width, std::int32_t height) {
  CheckVideoFits(frame_count, width, height);
  // The 24 bytes are the frame's chunk header (8) and its idx1 entry (16). The sum is done in 64
  // bits so that it cannot wrap before the test. At 640 x 480 a frame costs 921600 + 24 bytes, so
  // 4660 frames pass and 4661 are refused.
  const std::uint64_t per_frame = PaddedRowBytes(width) * static_cast<std::uint64_t>(height) + 24;
  const std::uint64_t riff =
      kHeaderRegionBytes + static_cast<std::uint64_t>(frame_count) * per_frame;
  if (riff > 0xFFFFFFF0u) throw Error(TooLargeText(frame_count, width, height));
}

// The 4620-byte header region of a video with sound: the video's strl, the sound's strl,
// then the credit JUNK up to the movi list.
std::vector<std::uint8_t> HeaderWithSound(const AviPlan& plan, const BitmapHeader& header,
                                          const SoundTrack& sound) {
  const std::int32_t w = header.biWidth;
  const std::int32_t h = header.biHeight;
  const auto frames = static_cast<std::uint32_t>(plan.frame_count);
  const RiffPart& part = plan.parts.front();
  ByteSink b;
  fourccir(b, FourccValue("RIFF"));
  b.U32(static_cast<std::uint32_t>(part.bytes - 8));
  fourccir(b, FourccValue("AVI "));
  fourccir(b, FourccValue("LIST"));
  b.U32(kMoviListAt - 20);
  fourccir(b, FourccValue("hdrl"));
  MainHeaderChunk(b, frames, w, h, 2);
  fourccir(b, FourccValue("LIST"));
  // Just the strl code, the strh chunk and the strf chunk. The list must end here, because the
  // sound's strl follows as its sibling; in Aviheaderir the only strl runs on over the JUNK chunk
  // to the movi list.
  b.U32(4 + 64 + 48);
  fourccir(b, FourccValue("strl"));
  StreamHeaderChunk(b, frames, w, h);
  StreamFormatChunk(b, header, h);
  SoundStreamList(b, sound);
  CreditJunk(b);
  fourccir(b, FourccValue("LIST"));
  // Counted from the movi code, 4 bytes before the end of the region, up to idx1, so the sound
  // chunks are included.
  b.U32(static_cast<std::uint32_t>(part.index_start - (kHeaderRegionBytes - 4)));
  fourccir(b, FourccValue("movi"));
  return std::move(b.bytes());
}

}  // namespace

// The product is cut to 32 bits, so the size has to be checked first, as both constructors do with
// CheckVideoFits. A 5 x 4 picture has rows of 16 bytes and gives 64.
std::uint32_t StoredFrameBytes(std::int32_t width, std::int32_t height) {
  return static_cast<std::uint32_t>(PaddedRowBytes(width) * static_cast<std::size_t>(height));
}

void CheckVideoFits(std::int64_t frame_count, std::int32_t width, std::int32_t height) {
  CheckPictureSize(width, height, "the output video");
  if (frame_count < 0) throw Error("A video cannot have a negative number of frames");
  // OpenDML holds any number of frames that a frame number can count.
  if (frame_count > std::numeric_limits<std::int32_t>::max()) {
    throw Error(TooLargeText(frame_count, width, height));
  }
}

// Writes the whole header region of a video without sound, its sizes worked out from the frame
// count alone. CheckOldLayoutFits has to come before the 32-bit sums below, which would wrap for a
// larger video.
void Aviheaderir(BinaryFile& file, std::int32_t frame_count, const BitmapHeader& header) {
  const std::int32_t w = header.biWidth;
  const std::int32_t h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  CheckOldLayoutFits(frame_count, w, h);
  const std::uint32_t s = StoredFrameBytes(w, h);
  const std::uint32_t frames = static_cast<std::uint32_t>(frame_count);

  ByteSink b;
  fourccir(b, FourccValue("RIFF"));
  // The file less its first 8 bytes; the 8 bytes of the idx1 header make up for them, so neither
  // appears. Three frames of 2 x 2 have s = 16: the field is 4620 + 3 * 40 = 4740 and the file
  // takes 4748 bytes.
  b.U32(kRegion + frames * (s + 24));
  fourccir(b, FourccValue("AVI "));
  fourccir(b, FourccValue("LIST"));
  b.U32(kMoviListAt - 20);  // hdrl runs from behind this field to the movi list
  fourccir(b, FourccValue("hdrl"));
  MainHeaderChunk(b, frames, w, h);
  fourccir(b, FourccValue("LIST"));
  b.U32(SizeToMoviList(b));
  fourccir(b, FourccValue("strl"));
  StreamHeaderChunk(b, frames, w, h);
  StreamFormatChunk(b, header, h);
  CreditJunk(b);
  fourccir(b, FourccValue("LIST"));
  b.U32(frames * (s + 8) + 4);
  fourccir(b, FourccValue("movi"));
  file.Write(b.bytes());
}

// Stores the picture's top-down rows bottom-up and padded, at the file's current position. The
// caller has already written the chunk's code and size.
void WriteFrame(BinaryFile& file, const FrameBuffer& picture, const BitmapHeader& header) {
  const int h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (picture.width() != header.biWidth || picture.height() != h) {
    throw Error("Hiba with the scanline");
  }
  const std::size_t stored_row = PaddedRowBytes(picture.width());
  const RowSpans rows(picture.row(0), picture.stride(), picture.stride(), stored_row, h,
                      RowOrder::kReversed);
  file.WriteGathered(file.Position(), rows.parts());
  // The rows went to an explicit position; this moves the file's own position behind them, where
  // the next chunk starts.
  file.Skip(static_cast<std::int64_t>(stored_row * static_cast<std::size_t>(h)));
}

void idxir(BinaryFile& file, std::int32_t frame_count, std::int32_t width, std::int32_t height) {
  const std::uint32_t s = StoredFrameBytes(width, height);
  ByteSink b;
  fourccir(b, FourccValue("idx1"));
  b.U32(static_cast<std::uint32_t>(frame_count) * 16);
  for (std::int32_t k = 0; k < frame_count; ++k) {
    fourccir(b, kFrameCode);
    b.U32(16);
    // Offsets count from the movi code, so the first chunk stands at 4. With s = 16 the entries
    // give 4, 28 and 52. This holds only while nothing but frame chunks stands in the movi list; a
    // video with sound gets its index from LegacyIndex.
    b.U32(4 + static_cast<std::uint32_t>(k) * (s + 8));
    b.U32(s);
  }
  file.Write(b.bytes());
}

AviWriter::AviWriter(const std::string& target, const BitmapHeader& header,
                     std::int32_t frame_count, std::int64_t riff_limit)
    : output_(target), header_(header), frame_count_(frame_count) {
  // From here on the height is positive, as the stored rows are bottom-up whatever order the
  // source had.
  if (header_.biHeight < 0) header_.biHeight = -header_.biHeight;
  CheckVideoFits(frame_count, header_.biWidth, header_.biHeight);
  frame_bytes_ = StoredFrameBytes(header_.biWidth, header_.biHeight);
  plan_ = PlanAviFile(frame_bytes_, frame_count, riff_limit);
  if (plan_.open_dml) {
    output_.file().Write(OpenDmlHeader(plan_, header_));
  } else {
    Aviheaderir(output_.file(), frame_count, header_);
  }
}

AviWriter::AviWriter(const std::string& target, const BitmapHeader& header,
                     std::int32_t frame_count, SoundTrack sound, std::int64_t riff_limit)
    : output_(target), header_(header), frame_count_(frame_count) {
  if (header_.biHeight < 0) header_.biHeight = -header_.biHeight;
  CheckVideoFits(frame_count, header_.biWidth, header_.biHeight);
  frame_bytes_ = StoredFrameBytes(header_.biWidth, header_.biHeight);
  // Sound is dropped for a video without frames, as there is no frame for it to stand behind. The
  // header and plan branches below both ask sound_, so they agree on whether there is a sound
  // stream.
  if (frame_count > 0 && sound.present()) sound_ = std::move(sound);
  if (!sound_.present()) {
    plan_ = PlanAviFile(frame_bytes_, frame_count, riff_limit);
  } else {
    plan_ = PlanAviFileWithSound(frame_bytes_, frame_count, sound_.chunk_bytes,
                                 SoundStrlBytes(sound_), riff_limit);
  }
  if (plan_.open_dml) {
    output_.file().Write(OpenDmlHeader(plan_, header_, sound_.present() ? &sound_ : nullptr));
  } else if (sound_.present()) {
    output_.file().Write(HeaderWithSound(plan_, header_, sound_));
  } else {
    Aviheaderir(output_.file(), frame_count, header_);
  }
}

// Counts the frame just written, then writes the sound chunks planned behind it. With 3 frames and
// 5 sound chunks, frames 0 and 1 get one each and frame 2 gets the last three; with fewer chunks
// than frames, the later frames get none.
void AviWriter::EndFrame() {
  ++written_;
  if (sound_.present()) {
    const auto [first, end] = plan_.SoundBehindFrame(written_ - 1);
    BinaryFile& file = output_.file();
    for (std::int32_t k = first; k < end; ++k) {
      const auto at = static_cast<std::size_t>(k);
      ExpectPosition(plan_.sound_at[at]);
      const std::uint32_t bytes = plan_.sound_bytes[at];
      fourccir(file, kSoundCode);
      file.WriteU32(bytes);
      sound_.source->WriteChunk(at, bytes, file);
      // Chunks start on even positions, and the size field leaves the pad byte out: 5 bytes of
      // sound take 8 + 5 + 1 = 14. The check below also catches a source that wrote more or fewer
      // bytes than planned.
      if (bytes & 1) file.Write(std::vector<std::uint8_t>{0});
      ExpectPosition(plan_.sound_at[at] + ChunkBytes(bytes));
    }
  }
  WriteBehind();
}

// Writes the indexes behind a form's chunks in the order the plan counted them: the frames' index,
// the sound's if the form holds any, and idx1 in the first form only.
void AviWriter::EndPart() {
  const RiffPart& part = plan_.parts[part_];
  ExpectPosition(part.index_start);
  output_.file().Write(StandardIndex(plan_, part));
  if (part.sound_count > 0) output_.file().Write(SoundStandardIndex(plan_, part));
  if (part_ == 0) output_.file().Write(LegacyIndex(plan_));
  ExpectPosition(part.end());
}

void AviWriter::ExpectPosition(std::int64_t position) {
  if (output_.file().Position() != position) {
    throw std::logic_error("Internal error: the video is not written where its plan says: " +
                           output_.target());
  }
}

void AviWriter::BeginChunk() {
  if (written_ >= frame_count_) {
    throw std::logic_error("Internal error: more frames than the header declares: " +
                           output_.target());
  }
  if (plan_.open_dml) {
    const RiffPart& part = plan_.parts[part_];
    // A full form is closed only when another frame comes, so the last one is left to WriteIndex.
    // With forms of 3 and 2 frames, the fourth call ends the first form and starts the second.
    if (written_ == part.first_frame + part.frame_count) {
      EndPart();
      ++part_;
      output_.file().Write(ExtensionHeader(plan_.parts[part_]));
    }
  }
  fourccir(output_.file(), kFrameCode);
  // Padded rows make the frame size a multiple of 4, so a frame chunk needs no pad byte.
  output_.file().WriteU32(frame_bytes_);
}

void AviWriter::WriteBehind() {
  // 32 MiB at a time: few calls, and the disk is kept busy while the frames are made.
  constexpr std::int64_t kStep = std::int64_t{32} << 20;
  const std::int64_t position = output_.file().Position();
  if (position - written_back_ >= kStep) {
    output_.file().StartWriteback(written_back_, position);
    written_back_ = position;
  }
}

void AviWriter::WriteFrame(const FrameBuffer& picture) {
  BeginChunk();
  // The qualifier is needed: inside the class the plain name finds the member function.
  aviedit::WriteFrame(output_.file(), picture, header_);
  EndFrame();
}

void AviWriter::WriteStoredFrame(std::span<const std::uint8_t> rows) {
  // Tested before BeginChunk, so a refused frame leaves no chunk header behind.
  if (rows.size() != frame_bytes_) throw Error("Hiba with the scanline");
  BeginChunk();
  output_.file().Write(rows);
  EndFrame();
}

// Copies the bytes straight from file to file when the input already stores them as the output
// needs them. Otherwise the frame goes through scratch, which must have the size of the input's
// padded picture.
void AviWriter::CopyStoredFrame(AviReader& input, int n, std::span<std::uint8_t> scratch) {
  if (input.width() != header_.biWidth || input.height() != header_.biHeight ||
      !input.HoldsStoredRows(n)) {
    input.ReadFrameBottomUp(n, scratch);
    WriteStoredFrame(scratch);
    return;
  }
  BeginChunk();
  output_.file().CopyFrom(input.file(), input.FramePosition(n), frame_bytes_);
  EndFrame();
}

void AviWriter::WriteIndex() {
  // A caller may write the index ahead of Finish, which calls this again; the flag keeps it from
  // being written twice.
  if (indexed_) return;
  if (written_ != frame_count_) {
    throw std::logic_error("Internal error: " + std::to_string(written_) + " frames written, " +
                           std::to_string(frame_count_) + " declared: " + output_.target());
  }
  if (plan_.open_dml) {
    EndPart();
  } else if (sound_.present()) {
    ExpectPosition(plan_.parts.front().index_start);
    output_.file().Write(LegacyIndex(plan_));
    ExpectPosition(plan_.file_bytes());
  } else {
    idxir(output_.file(), frame_count_, header_.biWidth, header_.biHeight);
  }
  indexed_ = true;
}

void AviWriter::Finish() {
  // Throws when frames are missing, so an incomplete video does not reach Commit.
  WriteIndex();
  output_.Commit();
}

}  // namespace aviedit
