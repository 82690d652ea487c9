#include <iostream>
#include <memory>

#include "cli/subcommands.h"
#include "commands/viewing/frame_export.h"
#include "commands/viewing/video_info.h"

namespace aviedit::cli {

void AddViewingCommands(CLI::App& app, CliRunner& runner) {
  auto* info = app.add_subcommand("info", "Print a video's picture format and length");
  auto info_video = std::make_shared<std::string>();
  info->add_option("VIDEO", *info_video, "The video")->required();
  info->callback([&runner, info_video] {
    runner.Run([&](Reporter&) { std::cout << DescribeVideo(*info_video) << std::flush; });
  });

  auto* frame = app.add_subcommand("frame", "Write one frame of a video as a 24-bit BMP");
  auto params = std::make_shared<FrameExportParams>();
  frame->add_option("VIDEO", params->video, "The video")->required();
  frame->add_option("N", params->frame, "The frame number, counted from 0")->required();
  frame->add_option("-o,--output", params->output, "The picture to write")
      ->capture_default_str();
  frame->callback([&runner, params] {
    runner.Run([&](Reporter& reporter) { ExportFrame(*params, reporter); });
  });
}

}  // namespace aviedit::cli
