#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/colours.h"
#include "cli/output_names.h"
#include "cli/subcommands.h"
#include "cli/whole_numbers.h"
#include "commands/viewing/colour_key.h"
#include "commands/viewing/frame_export.h"
#include "commands/viewing/repair_video.h"
#include "commands/viewing/video_info.h"

namespace aviedit::cli {
namespace {

// A text as a JSON string.
[[nodiscard]] std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The lines of `info` that may come many times, each gathered into an array under its own
// key. The array is there, empty, when the video has no such line, so that a script can
// rely on it.
struct ListField {
  std::string_view line;  // the name before ": "
  std::string_view key;   // the array's key
};
constexpr ListField kListFields[] = {
    {"repair", "repairs"},  // each repair the reader made, in the order it made them
};

// A sound stream's line of `info` ("sound stream 1: format 1 (PCM), 2 channels, 48000 Hz,
// 16 bits, 192000 bytes, 1.000 s") as an object of its fields; none for another line.
[[nodiscard]] std::optional<std::string> SoundStreamAsJson(const std::string& name,
                                                           const std::string& value) {
  static const std::regex kName(R"(sound stream (\d+))");
  static const std::regex kValue(
      R"(format (\d+)( \(PCM\))?, (\d+) channels, (\d+) Hz, (\d+) bits, (\d+) bytes, )"
      R"(([0-9]+\.[0-9]+) s)");
  std::smatch stream;
  std::smatch fields;
  if (!std::regex_match(name, stream, kName) || !std::regex_match(value, fields, kValue)) {
    return std::nullopt;
  }
  return "{\"stream\": " + stream[1].str() + ", \"format_tag\": " + fields[1].str() +
         ", \"pcm\": " + (fields[2].matched ? "true" : "false") +
         ", \"channels\": " + fields[3].str() + ", \"sample_rate\": " + fields[4].str() +
         ", \"bits\": " + fields[5].str() + ", \"bytes\": " + fields[6].str() +
         ", \"seconds\": " + fields[7].str() + "}";
}

// `info`'s "name: value" lines as one JSON object, every line a field: the name with its
// blanks as underscores, a whole number as a number and anything else as a string. The
// lines of kListFields are arrays of strings, and the sound streams an array of objects
// ("sound_streams"), after the other fields.
[[nodiscard]] std::string InfoAsJson(const std::string& text) {
  std::string out = "{";
  std::vector<std::vector<std::string>> lists(std::size(kListFields));
  std::vector<std::string> sounds;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    const auto list = std::find_if(std::begin(kListFields), std::end(kListFields),
                                   [&](const ListField& field) { return field.line == name; });
    if (list != std::end(kListFields)) {
      lists[static_cast<std::size_t>(list - std::begin(kListFields))].push_back(value);
      continue;
    }
    if (std::optional<std::string> sound = SoundStreamAsJson(name, value)) {
      sounds.push_back(std::move(*sound));
      continue;
    }
    std::replace(name.begin(), name.end(), ' ', '_');
    const bool number =
        !value.empty() &&
        value.find_first_not_of("0123456789", value[0] == '-' ? 1 : 0) == std::string::npos &&
        value != "-";
    if (out.size() > 1) out += ", ";
    out += JsonString(name) + ": " + (number ? value : JsonString(value));
  }
  if (out.size() > 1) out += ", ";
  out += "\"sound_streams\": [";
  for (std::size_t i = 0; i < sounds.size(); ++i) out += (i == 0 ? "" : ", ") + sounds[i];
  out += "]";
  for (std::size_t k = 0; k < lists.size(); ++k) {
    if (out.size() > 1) out += ", ";
    out += JsonString(std::string(kListFields[k].key)) + ": [";
    for (std::size_t i = 0; i < lists[k].size(); ++i) {
      out += (i == 0 ? "" : ", ") + JsonString(lists[k][i]);
    }
    out += "]";
  }
  return out + "}\n";
}

}  // namespace

void AddViewingCommands(CLI::App& app, CliRunner& runner) {
  auto* info = app.add_subcommand("info", "Print a video's picture format and length");
  auto info_video = std::make_shared<std::string>();
  auto info_json = std::make_shared<bool>(false);
  info->add_option("VIDEO", *info_video, "The video")->required();
  info->add_flag("--json", *info_json, "The same fields as one JSON object");
  info->callback([&runner, info_video, info_json] {
    runner.About({*info_video});
    runner.Run([&](Reporter&) {
      const std::string text = viewing::DescribeVideo(*info_video);
      std::cout << (*info_json ? InfoAsJson(text) : text) << std::flush;
    });
  });

  auto* repair =
      app.add_subcommand("repair", "Write a clean copy of the frames a damaged video still holds");
  auto repair_params = std::make_shared<viewing::RepairParams>();
  repair->add_option("VIDEO", repair_params->video, "The damaged video")->required();
  repair->add_option("-o,--output", repair_params->output, "The video to write")
      ->capture_default_str();
  repair->add_flag(
      "--no-sound", [repair_params](std::int64_t) { repair_params->sound = false; },
      "Write the copy without sound");
  repair->callback([&runner, repair_params] {
    runner.Run([&](Reporter& reporter) {
      viewing::RepairVideo(viewing::OpenRepairInputs(*repair_params), reporter);
    });
  });

  auto* frame = app.add_subcommand("frame", "Write one frame of a video as a 24-bit BMP");
  auto params = std::make_shared<viewing::FrameExportParams>();
  frame->add_option("VIDEO", params->video, "The video")->required();
  frame->add_option("N", params->frame, "The frame number, counted from 0")
      ->transform(WholeNumber())
      ->required();
  frame->add_option("-o,--output", params->output, "The picture to write")
      ->capture_default_str()
      ->transform(OutputName(runner, ".bmp"));
  frame->callback([&runner, params] {
    runner.About({params->video});
    runner.Run([&](Reporter& reporter) { viewing::ExportFrame(*params, reporter); });
  });

  auto* key = app.add_subcommand(
      "colour-key", "Replace the pixels of frame 3 near a key colour by a picture's pixels");
  auto key_params = std::make_shared<viewing::ColourKeyParams>();
  auto key_text = std::make_shared<std::string>("0,0,0");
  key->add_option("VIDEO", key_params->video, "The video (at least four frames)")->required();
  key->add_option("PICTURE", key_params->picture, "A 24-bit BMP of the video's frame size")
      ->required();
  key->add_option("--key", *key_text, "The key colour: RRGGBB, #RRGGBB or R,G,B")
      ->capture_default_str()
      ->check(Colour());
  key->add_option("-o,--output", key_params->output, "The picture to write")
      ->capture_default_str()
      ->transform(OutputName(runner, ".bmp"));
  key->callback([&runner, key_params, key_text] {
    key_params->key = *ReadColour(*key_text);
    runner.About({key_params->video, key_params->picture});
    runner.Run([&](Reporter& reporter) {
      viewing::ColourKey(viewing::OpenColourKeyInputs(*key_params), reporter);
    });
  });
}

}  // namespace aviedit::cli
