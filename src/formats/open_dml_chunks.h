#pragma once

#include <cstdint>
#include <vector>

#include "formats/avi_plan.h"
#include "formats/bitmap_header.h"
#include "formats/sound_track.h"

// The pieces of an OpenDML file that differ from the 4620-byte layout, each built whole
// from the plan, so that the file is written front to back in one pass.

namespace aviedit {

// From "RIFF" to the "movi" code of the first form: avih counting the first form's frames,
// strh and dmlh counting all of them, strf, the super index (indx) pointing at every form's
// standard index, and the credit; with `sound`, its strl (with a super index of its own)
// behind the video's.
[[nodiscard]] std::vector<std::uint8_t> OpenDmlHeader(const AviPlan& plan,
                                                      const BitmapHeader& header,
                                                      const SoundTrack* sound = nullptr);

// The ix00 standard index of one form: its frames' data positions counted from the form's
// "movi" code.
[[nodiscard]] std::vector<std::uint8_t> StandardIndex(const AviPlan& plan, const RiffPart& part);

// The ix01 standard index of one form's sound chunks.
[[nodiscard]] std::vector<std::uint8_t> SoundStandardIndex(const AviPlan& plan,
                                                           const RiffPart& part);

// The idx1 of the first form, for the frames (and sound chunks) it holds, offsets counted
// from its "movi" code.
[[nodiscard]] std::vector<std::uint8_t> LegacyIndex(const AviPlan& plan);

// "RIFF" size "AVIX" "LIST" size "movi": the start of an extension form.
[[nodiscard]] std::vector<std::uint8_t> ExtensionHeader(const RiffPart& part);

}  // namespace aviedit
