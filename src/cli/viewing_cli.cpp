#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/subcommands.h"
#include "commands/viewing/colour_key.h"
#include "commands/viewing/frame_export.h"
#include "commands/viewing/repair_video.h"
#include "commands/viewing/video_info.h"

namespace aviedit::cli {
namespace {

// "R,G,B" with each part a whole number from 0 to 255.
[[nodiscard]] std::optional<Rgb> ParseKey(const std::string& text) {
  int parts[3];
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find(',', at) : text.size();
    if (end == std::string::npos || end == at || end - at > 3) return std::nullopt;
    int value = 0;
    for (std::size_t k = at; k < end; ++k) {
      if (text[k] < '0' || text[k] > '9') return std::nullopt;
      value = value * 10 + (text[k] - '0');
    }
    if (value > 255) return std::nullopt;
    parts[i] = value;
    at = end + 1;
  }
  return Rgb{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
             static_cast<std::uint8_t>(parts[2])};
}

}  // namespace

void AddViewingCommands(CLI::App& app, CliRunner& runner) {
  auto* info = app.add_subcommand("info", "Print a video's picture format and length");
  auto info_video = std::make_shared<std::string>();
  info->add_option("VIDEO", *info_video, "The video")->required();
  info->callback([&runner, info_video] {
    runner.Run([&](Reporter&) { std::cout << viewing::DescribeVideo(*info_video) << std::flush; });
  });

  auto* repair =
      app.add_subcommand("repair", "Write a clean copy of the frames a damaged video still holds");
  auto repair_params = std::make_shared<viewing::RepairParams>();
  repair->add_option("VIDEO", repair_params->video, "The damaged video")->required();
  repair->add_option("-o,--output", repair_params->output, "The video to write")
      ->capture_default_str();
  repair->callback([&runner, repair_params] {
    runner.Run([&](Reporter& reporter) {
      viewing::RepairVideo(viewing::OpenRepairInputs(*repair_params), reporter);
    });
  });

  auto* frame = app.add_subcommand("frame", "Write one frame of a video as a 24-bit BMP");
  auto params = std::make_shared<viewing::FrameExportParams>();
  frame->add_option("VIDEO", params->video, "The video")->required();
  frame->add_option("N", params->frame, "The frame number, counted from 0")->required();
  frame->add_option("-o,--output", params->output, "The picture to write")->capture_default_str();
  frame->callback([&runner, params] {
    runner.Run([&](Reporter& reporter) { viewing::ExportFrame(*params, reporter); });
  });

  auto* key = app.add_subcommand(
      "colour-key", "Replace the pixels of frame 3 near a key colour by a picture's pixels");
  auto key_params = std::make_shared<viewing::ColourKeyParams>();
  auto key_text = std::make_shared<std::string>("0,0,0");
  key->add_option("VIDEO", key_params->video, "The video (at least four frames)")->required();
  key->add_option("PICTURE", key_params->picture, "A 24-bit BMP of the video's frame size")
      ->required();
  key->add_option("--key", *key_text, "The key colour as R,G,B")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](std::string& text) {
            return ParseKey(text) ? std::string() : "not a colour R,G,B with parts 0 to 255";
          },
          "R,G,B"));
  key->add_option("-o,--output", key_params->output, "The picture to write")->capture_default_str();
  key->callback([&runner, key_params, key_text] {
    key_params->key = *ParseKey(*key_text);
    runner.Run([&](Reporter& reporter) {
      viewing::ColourKey(viewing::OpenColourKeyInputs(*key_params), reporter);
    });
  });
}

}  // namespace aviedit::cli
