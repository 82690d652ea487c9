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

// ---- With a sound stream ----

// Lays out the forms of a video with sound, one at a time: as many frames as fit, each with
// the sound chunks behind it, and the indexes behind them.
class SoundLayout {
 public:
  SoundLayout(AviPlan& plan, std::int64_t limit) : plan_(plan), limit_(limit) {}

  // The bytes frame n takes with its sound chunks in a form: the chunks, one standard index
  // entry each (OpenDML), and one idx1 entry each in the first form.
  [[nodiscard]] std::int64_t FrameCost(std::int32_t n, bool open_dml, bool legacy, bool& sound,
                                       std::int32_t& sounds) const {
    const std::int64_t entry = (open_dml ? kStandardEntryBytes : 0) + (legacy ? 16 : 0);
    std::int64_t cost = plan_.frame_bytes + std::int64_t{8} + entry;
    const auto [first, end] = plan_.SoundBehindFrame(n);
    for (std::int32_t k = first; k < end; ++k) {
      cost += ChunkBytes(plan_.sound_bytes[static_cast<std::size_t>(k)]) + entry;
    }
    sounds = end - first;
    sound = sounds > 0;
    return cost;
  }

  // Fills a form that begins at `start` from frame `first` on, with `front` bytes before its
  // first frame and `back` bytes of index headers after its chunks (an ix01 header is added
  // when the form holds sound), its frames' standard index entries when `open_dml` and idx1
  // entries when `legacy`; at least one frame, the limit permitting more. Places every chunk.
  RiffPart Fill(std::int32_t first, std::int64_t start, std::int64_t front, std::int64_t back,
                bool open_dml, bool legacy) {
    RiffPart part;
    part.first_frame = first;
    part.start = start;
    part.movi_start = start + front;
    part.first_sound = plan_.SoundBehindFrame(first).first;
    std::int64_t used = front + back;
    std::int32_t n = first;
    bool any_sound = false;
    for (; n < plan_.frame_count; ++n) {
      bool sound = false;
      std::int32_t sounds = 0;
      const std::int64_t cost = FrameCost(n, open_dml, legacy, sound, sounds);
      // A form's first sound chunk brings its ix01 header.
      const std::int64_t index = open_dml && sound && !any_sound ? kStandardIndexBytes : 0;
      if (n > first && used + cost + index > limit_) break;
      used += cost + index;
      any_sound = any_sound || sound;
      part.sound_count += sounds;
    }
    part.frame_count = n - first;
    std::int64_t at = part.movi_start;
    for (std::int32_t f = first; f < n; ++f) {
      plan_.frame_at[static_cast<std::size_t>(f)] = at;
      at += plan_.frame_bytes + std::int64_t{8};
      const auto [sf, se] = plan_.SoundBehindFrame(f);
      for (std::int32_t k = sf; k < se; ++k) {
        plan_.sound_at[static_cast<std::size_t>(k)] = at;
        at += ChunkBytes(plan_.sound_bytes[static_cast<std::size_t>(k)]);
      }
    }
    part.index_start = at;
    if (open_dml) {
      at += kStandardIndexBytes + kStandardEntryBytes * part.frame_count;
      part.sound_index_start = at;
      if (part.sound_count > 0) at += kStandardIndexBytes + kStandardEntryBytes * part.sound_count;
    }
    if (legacy) {
      at += kIdx1HeaderBytes + 16 * (std::int64_t{part.frame_count} + part.sound_count);
    }
    part.bytes = at - start;
    return part;
  }

 private:
  AviPlan& plan_;
  std::int64_t limit_;
};

}  // namespace

std::pair<std::int32_t, std::int32_t> AviPlan::SoundBehindFrame(std::int32_t n) const {
  const auto count = static_cast<std::int32_t>(sound_bytes.size());
  if (n < 0 || n >= frame_count || n >= count) return {count, count};
  return {n, n + 1 == frame_count ? count : n + 1};
}

AviPlan PlanAviFileWithSound(std::uint32_t frame_bytes, std::int32_t frame_count,
                             std::vector<std::uint32_t> sound_bytes, std::int64_t sound_strl_bytes,
                             std::int64_t riff_limit) {
  if (frame_count == 0 || sound_bytes.empty()) {
    return PlanAviFile(frame_bytes, frame_count, riff_limit);
  }
  if (riff_limit < (std::int64_t{1} << 12) || riff_limit > (std::int64_t{1} << 31) ||
      frame_count < 0 || sound_bytes.size() > 0x7FFFFFFFu) {
    throw std::logic_error("Internal error: a video cannot be laid out so");
  }
  AviPlan plan;
  plan.frame_bytes = frame_bytes;
  plan.frame_count = frame_count;
  plan.sound_bytes = std::move(sound_bytes);
  plan.frame_at.resize(static_cast<std::size_t>(frame_count));
  plan.sound_at.resize(plan.sound_bytes.size());
  std::int64_t whole = kRegionBytes + kIdx1HeaderBytes +
                       std::int64_t{frame_count} * (std::int64_t{frame_bytes} + 24);
  for (const std::uint32_t b : plan.sound_bytes) whole += ChunkBytes(b) + 16;
  SoundLayout layout(plan, riff_limit);
  if (whole <= riff_limit) {
    plan.header_bytes = kRegionBytes;
    plan.parts.push_back(layout.Fill(0, 0, kRegionBytes, 0, false, true));
    return plan;
  }
  plan.open_dml = true;
  std::int64_t entries = 1;
  for (;;) {
    // Both streams' super indexes have room for one entry per form.
    const std::int64_t header =
        OpenDmlHeaderBytes(entries) + sound_strl_bytes + SuperIndexBytes(entries);
    plan.parts.clear();
    plan.parts.push_back(
        layout.Fill(0, 0, header, kStandardIndexBytes + kIdx1HeaderBytes, true, true));
    while (plan.parts.back().first_frame + plan.parts.back().frame_count < frame_count) {
      const RiffPart& last = plan.parts.back();
      plan.parts.push_back(layout.Fill(last.first_frame + last.frame_count, last.end(),
                                       kExtensionHeaderBytes, kStandardIndexBytes, true, false));
    }
    const auto count = static_cast<std::int64_t>(plan.parts.size());
    if (count <= entries) break;
    entries = count;
  }
  plan.header_bytes = plan.parts.front().movi_start;
  return plan;
}

std::int64_t AviPlan::ChunkPosition(std::int32_t n) const {
  if (!frame_at.empty() && n >= 0 && n < frame_count) return frame_at[static_cast<std::size_t>(n)];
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
