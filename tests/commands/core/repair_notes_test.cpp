// The repairs of a damaged video as the commands pass them on: one message for the video, a
// line for each repair, naming the file; nothing for an undamaged video.
#include "commands/core/repair_notes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/riff_builder.h"

namespace aviedit {
namespace {

using testing::TempDir;

// Keeps each message apart, where RecordingReporter joins them.
class MessageList : public RecordingReporter {
 public:
  void Message(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

TEST(PassOnRepairs, GivesOneMessageOfALinePerRepair) {
  TempDir dir;
  testing::AviRecipe r;
  r.index = testing::AviRecipe::Index::kNone;
  r.frames = {testing::PatternFrame(8, 4, 0), testing::PatternFrame(8, 4, 1)};
  testing::Bytes cut = testing::BuildAvi(r);
  cut.resize(cut.size() - 10);
  testing::WriteAll(dir / "cut.avi", cut);
  testing::WritePatternVideo(dir / "whole.avi", 8, 4, 2);

  MessageList reporter;
  PassOnRepairs(AviReader(dir / "whole.avi"), reporter);
  EXPECT_THAT(reporter.messages, ::testing::IsEmpty());
  PassOnRepairs(AviReader(dir / "cut.avi"), reporter);
  EXPECT_THAT(
      reporter.messages,
      ::testing::ElementsAre(dir / "cut.avi" + ": movi list cut short by the end of the file\n" +
                             dir / "cut.avi" + ": last frame cut short: 1 of 2 frames read"));
}

}  // namespace
}  // namespace aviedit
