// The join's sound in the window: two sounds that cannot be joined bring the question
// whether to join without sound, and sound that cannot be cut is dropped with a message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/editing/editing_dialogs.h"
#include "commands/editing/join_videos.h"
#include "formats/avi_reader.h"
#include "support/fixtures.h"
#include "support/riff_builder.h"
#include "support/scripted_services.h"

namespace aviedit::editing {
namespace {

using testing::AviRecipe;
using testing::Bytes;
using ::testing::HasSubstr;
using testing::ScriptedServices;
using testing::TempDir;

// Four frames of 8 x 4 with 8 kHz PCM sound of `channels` channels (or the format `tag`).
void WriteVideoWithSound(const std::string& path, std::uint16_t channels, std::uint16_t tag = 1) {
  // The recipe's own width and height size the frames, so pictures and header agree.
  AviRecipe r;
  for (int k = 0; k < 4; ++k) r.frames.push_back(testing::PatternFrame(r.width, r.height, k));
  r.audio_stream = true;
  // The sound format block, in the order the AVI format lays it down: tag, channels, samples a
  // second, bytes a second, bytes a sample over all channels, bits a sample, extra size. The
  // fourth and fifth follow from the others: two channels of 16 bits give 4 bytes a sample and
  // 8000 * 4 = 32000 bytes a second.
  Bytes f;
  testing::PutU16(f, tag);
  testing::PutU16(f, channels);
  testing::PutU32(f, 8000);
  testing::PutU32(f, 16000u * channels);
  testing::PutU16(f, static_cast<std::uint16_t>(2 * channels));
  testing::PutU16(f, 16);
  testing::PutU16(f, 0);
  r.audio_format = f;
  for (int k = 0; k < 4; ++k) {
    // 640 bytes a channel are 320 samples, the length of one frame at 25 frames a second (8000 /
    // 25). Each chunk is filled with a value of its own, 1 to 4.
    r.audio_chunks.push_back(Bytes(640u * channels, static_cast<std::uint8_t>(k + 1)));
  }
  testing::WriteAll(path, testing::BuildAvi(r));
}

TEST(JoinSoundFlow, SoundsThatDoNotMatchAskWhetherToJoinWithoutSound) {
  TempDir dir;
  WriteVideoWithSound(dir / "stereo.avi", 2);
  WriteVideoWithSound(dir / "mono.avi", 1);
  // Yes comes first, so joined.avi already exists when the second pass answers no.
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    ScriptedServices services;
    services.open_answers = {dir / "stereo.avi", dir / "mono.avi"};
    services.yes_no_answers = {yes};
    AppState state;
    state.OutputFileName = dir / "joined.avi";
    std::optional<Work> work = N2files1files1Click(services, state);
    ASSERT_EQ(services.questions.size(), 1u);
    EXPECT_TRUE(services.input_boxes.empty());
    EXPECT_EQ(services.questions[0].title, "Join without sound?");
    // The question has to name what differs and its value in each file.
    EXPECT_THAT(services.questions[0].prompt,
                HasSubstr("(channels: 2 in " + dir / "stereo.avi" + ", 1 in " + dir / "mono.avi"));
    // Answering no ends the flow like a cancelled dialog: no Work and no error.
    EXPECT_EQ(work.has_value(), yes);
    if (!yes) continue;
    RecordingReporter reporter;
    (*work)(reporter);
    EXPECT_EQ(reporter.messages(), "Kesz!");
    const AviReader joined(dir / "joined.avi");
    EXPECT_EQ(joined.frame_count(), 8);
    // All 4 + 4 frames are kept, and the file has no sound stream at all, not an empty one.
    EXPECT_TRUE(joined.layout().sounds.empty());
  }
  // The two inputs and the one joined file; neither pass may leave a temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(JoinSoundFlow, MatchingSoundsAreJoinedWithoutAQuestion) {
  TempDir dir;
  WriteVideoWithSound(dir / "a.avi", 2);
  WriteVideoWithSound(dir / "b.avi", 2);
  ScriptedServices services;
  services.open_answers = {dir / "a.avi", dir / "b.avi"};
  AppState state;
  state.OutputFileName = dir / "joined.avi";
  std::optional<Work> work = N2files1files1Click(services, state);
  ASSERT_TRUE(work);
  EXPECT_TRUE(services.input_boxes.empty());
  RecordingReporter reporter;
  (*work)(reporter);
  const AviReader joined(dir / "joined.avi");
  ASSERT_EQ(joined.layout().sounds.size(), 1u);
  // 8 frames of 320 samples of 4 bytes, one chunk behind each frame.
  const SoundStream& sound = joined.layout().sounds[0];
  EXPECT_EQ(sound.chunks.size(), 8u);
  // Each input brings 4 * 1280 = 5120 bytes, so the total of 10240 shows that nothing is lost or
  // padded where the two meet.
  EXPECT_EQ(sound.bytes(), 8u * 1280);
}

TEST(JoinSoundFlow, SoundThatIsNotPcmIsDroppedWithAMessage) {
  TempDir dir;
  // Both files carry the same tag, so the sounds do match; it is the tag, 0x55 or 85 in the
  // message, that rules out cutting them.
  WriteVideoWithSound(dir / "a.avi", 2, 0x55);
  WriteVideoWithSound(dir / "b.avi", 2, 0x55);
  RecordingReporter reporter;
  // This calls the join below the dialogs, with the output as the third path. There is nobody to
  // ask here, so the loss of the sound is told through the reporter.
  JoinVideos(OpenJoinInputs({dir / "a.avi", dir / "b.avi", dir / "j.avi"}), reporter);
  EXPECT_THAT(reporter.messages(),
              HasSubstr("Sound dropped: its format (tag 85) is not PCM, and only PCM sound can be "
                        "cut and joined: " +
                        dir / "a.avi"));
  // Dropping the sound does not fail the join: the output is written and can be opened.
  EXPECT_TRUE(AviReader(dir / "j.avi").layout().sounds.empty());
}

}  // namespace
}  // namespace aviedit::editing
