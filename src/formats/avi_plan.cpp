#include "formats/avi_plan.h"

#include <algorithm>
#include <stdexcept>

namespace aviedit {
namespace {

// The 4620-byte layout: the header region, 8 bytes of chunk header and 16 of idx1 entry per
// frame, and the idx1 header.
constexpr std::int64_t kRegionBytes = 4620;
constexpr std::int64_t kIdx1HeaderBytes = 8;

// The fixed pieces of an OpenDML file: "RIFF" size "AVI ", "LIST" size "hdrl", avih, "LIST"
// size "strl", strh, strf, the indx header, the credit JUNK, "LIST" size "odml" with dmlh,
// and "LIST" size "movi".
constexpr std::int64_t kOpenDmlFixedHeader = 12 + 12 + 64 + 12 + 64 + 48 + 32 + 90 + 268 + 12;
constexpr std::int64_t kSuperIndexEntryBytes = 16;
// A standard index: its chunk header and 24 bytes of header, 8 bytes per frame.
constexpr std::int64_t kStandardIndexBytes = 32;
constexpr std::int64_t kStandardEntryBytes = 8;
// "RIFF" size "AVIX" and "LIST" size "movi".
constexpr std::int64_t kExtensionHeaderBytes = 24;

// How many frames of `per_frame` bytes fit in `room` bytes, at least one.
std::int64_t FramesThatFit(std::int64_t room, std::int64_t per_frame) {
  return std::max<std::int64_t>(1, room / per_frame);
}

AviPlan PlanOldLayout(std::uint32_t frame_bytes, std::int32_t frame_count) {
  AviPlan plan;
  plan.frame_bytes = frame_bytes;
  plan.frame_count = frame_count;
  plan.header_bytes = kRegionBytes;
  const std::int64_t s = frame_bytes;
  RiffPart part;
  part.frame_count = frame_count;
  part.movi_start = kRegionBytes;
  part.index_start = kRegionBytes + frame_count * (s + 8);
  part.bytes = kRegionBytes + kIdx1HeaderBytes + frame_count * (s + 24);
  plan.parts.push_back(part);
  return plan;
}

// The OpenDML forms when the super index has room for `entries` standard indexes.
std::vector<RiffPart> OpenDmlParts(std::int64_t s, std::int32_t frame_count, std::int64_t limit,
                                   std::int64_t entries) {
  std::vector<RiffPart> parts;
  const std::int64_t header = OpenDmlHeaderBytes(entries);
  // The first form also holds idx1: 16 bytes per frame and its header.
  const std::int64_t first_per_frame = s + 8 + kStandardEntryBytes + 16;
  const std::int64_t first_fixed = header + kStandardIndexBytes + kIdx1HeaderBytes;
  const std::int64_t first =
      std::min<std::int64_t>(frame_count, FramesThatFit(limit - first_fixed, first_per_frame));
  RiffPart part;
  part.frame_count = static_cast<std::int32_t>(first);
  part.movi_start = header;
  part.index_start = header + first * (s + 8);
  part.bytes = first_fixed + first * first_per_frame;
  parts.push_back(part);

  const std::int64_t per_frame = s + 8 + kStandardEntryBytes;
  const std::int64_t fixed = kExtensionHeaderBytes + kStandardIndexBytes;
  const std::int64_t each = FramesThatFit(limit - fixed, per_frame);
  for (std::int64_t done = first; done < frame_count;) {
    const std::int64_t n = std::min<std::int64_t>(frame_count - done, each);
    RiffPart next;
    next.first_frame = static_cast<std::int32_t>(done);
    next.frame_count = static_cast<std::int32_t>(n);
    next.start = parts.back().end();
    next.movi_start = next.start + kExtensionHeaderBytes;
    next.index_start = next.movi_start + n * (s + 8);
    next.bytes = fixed + n * per_frame;
    parts.push_back(next);
    done += n;
  }
  return parts;
}

}  // namespace

std::int64_t AviPlan::ChunkPosition(std::int32_t n) const {
  for (const RiffPart& part : parts) {
    if (n < part.first_frame + part.frame_count) {
      return part.movi_start + std::int64_t{n - part.first_frame} * (frame_bytes + std::int64_t{8});
    }
  }
  throw std::logic_error("Internal error: frame " + std::to_string(n) + " is not in the plan");
}

std::int64_t OpenDmlHeaderBytes(std::int64_t parts) {
  return kOpenDmlFixedHeader + parts * kSuperIndexEntryBytes;
}

AviPlan PlanAviFile(std::uint32_t frame_bytes, std::int32_t frame_count, std::int64_t riff_limit) {
  if (riff_limit < (std::int64_t{1} << 12) || riff_limit > (std::int64_t{1} << 31) ||
      frame_count < 0) {
    throw std::logic_error("Internal error: a video cannot be laid out so");
  }
  const std::int64_t s = frame_bytes;
  if (kRegionBytes + kIdx1HeaderBytes + frame_count * (s + 24) <= riff_limit) {
    return PlanOldLayout(frame_bytes, frame_count);
  }
  // The header holds one super index entry per form, and the header's size decides how many
  // frames the first form holds: start from one form and grow the room until it is enough.
  AviPlan plan;
  plan.open_dml = true;
  plan.frame_bytes = frame_bytes;
  plan.frame_count = frame_count;
  std::int64_t entries = 1;
  for (;;) {
    plan.parts = OpenDmlParts(s, frame_count, riff_limit, entries);
    const auto count = static_cast<std::int64_t>(plan.parts.size());
    if (count <= entries) break;
    entries = count;
  }
  plan.header_bytes = plan.parts.front().movi_start;
  return plan;
}

}  // namespace aviedit
