#pragma once

#include <utility>

#include "commands/editing/join_videos.h"
#include "commands/editing/split_video.h"

namespace aviedit::editing {

// The join and the split as the command line runs them: the inputs opened, then the work.
inline void Join(JoinParams params, Reporter& reporter) {
  JoinVideos(OpenJoinInputs(std::move(params)), reporter);
}
inline void Split(SplitParams params, Reporter& reporter) {
  SplitVideo(OpenSplitInputs(std::move(params)), reporter);
}

}  // namespace aviedit::editing
