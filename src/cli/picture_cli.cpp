/*
 * Defines the picture subcommand, with one kind for each way of making a video from pictures, and
 * the separate resize subcommand. The kinds share a builder that adds the common options and the
 * callback, then returns the subcommand so that the caller can attach the numbers only that kind
 * has. Parsing fills the parameter objects, and the callbacks open the inputs and start the work
 * inside the runner's Run. Resize goes one step further: it completes its parameters from the
 * opened video before the work starts.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "cli/output_names.h"
#include "cli/subcommands.h"
#include "cli/whole_numbers.h"
#include "commands/pictures/picture_video.h"
#include "commands/pictures/resize_video.h"

namespace aviedit::cli {
namespace {

using pictures::MakePictureVideo;
using pictures::OpenPictureVideoInputs;
using pictures::OpenResizeInputs;
using pictures::PictureEffect;
using pictures::PictureVideoParams;
using pictures::ResizeInputs;
using pictures::ResizeParams;
using pictures::ResizeVideo;

// One `picture KIND` subcommand: its picture(s), its own numbers, --seconds and -o.
CLI::App* AddPictureKind(CLI::App& picture, CliRunner& runner, const std::string& name,
                         const std::string& description, PictureEffect effect,
                         const std::shared_ptr<PictureVideoParams>& params) {
  // The effect is stored during setup, so the callback can be the same for all kinds and needs no
  // lookup by name.
  params->effect = effect;
  CLI::App* kind = picture.add_subcommand(name, description);
  // CLI11 fills positional arguments in the order they are added. With "blend end.bmp start.bmp",
  // end.bmp lands in picture and start.bmp in second_picture, so swapping these two calls would
  // reverse the fade.
  if (effect == PictureEffect::kBlend) {
    kind->add_option("FIRST", params->picture, "The picture the video fades toward")->required();
    kind->add_option("SECOND", params->second_picture, "The picture the video opens on")
        ->required();
  } else {
    kind->add_option("PICTURE", params->picture, "The 24-bit BMP picture")->required();
  }
  kind->add_option("--seconds", params->seconds, "The length of the video (25 frames a second)")
      ->transform(WholeNumber())
      ->capture_default_str();
  kind->add_option("-o,--output", params->output, "The video to write")
      ->capture_default_str()
      ->transform(OutputName(runner, ".avi"));
  // One callback serves both forms: a kind with a single picture also passes second_picture, which
  // then still has its initial value. The captured pointer keeps the parameters alive until the
  // parse has run.
  kind->callback([&runner, params] {
    runner.About({params->picture, params->second_picture});
    runner.Run(
        [&](Reporter& reporter) { MakePictureVideo(OpenPictureVideoInputs(*params), reporter); });
  });
  return kind;
}

}  // namespace

void AddPictureCommands(CLI::App& app, CliRunner& runner) {
  CLI::App* picture = app.add_subcommand("picture", "Make a video from one or two BMP pictures");
  // The picture subcommand has no callback of its own, so exactly one kind is demanded.
  picture->require_subcommand(1);

  AddPictureKind(*picture, runner, "blend", "A cross-fade from SECOND to FIRST",
                 PictureEffect::kBlend, std::make_shared<PictureVideoParams>());

  // Held in a variable because the extra option must bind to the same object that the builder's
  // callback reads. The kinds without a number of their own can pass a temporary instead.
  auto hue = std::make_shared<PictureVideoParams>();
  AddPictureKind(*picture, runner, "hue", "A brightening that grows", PictureEffect::kHue, hue)
      ->add_option("--amount", hue->amount, "The amount the brightening approaches")
      ->transform(WholeNumber())
      ->capture_default_str();

  auto edges = std::make_shared<PictureVideoParams>();
  // The subcommand itself is kept here, as two options are added to it: add_option returns the
  // option, not the subcommand, so a single chain could not add the second one.
  CLI::App* edges_kind =
      AddPictureKind(*picture, runner, "edges", "Edges that appear", PictureEffect::kEdges, edges);
  edges_kind->add_option("--start", edges->start, "The first threshold")
      ->transform(WholeNumber())
      ->capture_default_str();
  edges_kind->add_option("--end", edges->end, "The threshold rises by |start - end|")
      ->transform(WholeNumber())
      ->capture_default_str();

  AddPictureKind(*picture, runner, "gray", "A gray picture that brightens", PictureEffect::kGray,
                 std::make_shared<PictureVideoParams>());

  auto rotate = std::make_shared<PictureVideoParams>();
  AddPictureKind(*picture, runner, "rotate", "A picture that turns", PictureEffect::kRotate, rotate)
      ->add_option("--turns", rotate->turns, "How many times it turns")
      ->transform(WholeNumber())
      ->capture_default_str();

  auto blur = std::make_shared<PictureVideoParams>();
  AddPictureKind(*picture, runner, "blur", "A blur that grows", PictureEffect::kBlur, blur)
      ->add_option("--radius", blur->radius, "The radius the blur approaches")
      ->transform(WholeNumber())
      ->capture_default_str();

  CLI::App* resize = app.add_subcommand("resize", "Write a copy of a video scaled to a new size");
  auto resize_params = std::make_shared<ResizeParams>();
  // An optional tells "not given" apart from any number the user may type. The video's own size is
  // unknown until the file is opened, so no default can be filled in at this point.
  auto width = std::make_shared<std::optional<std::int32_t>>();
  auto height = std::make_shared<std::optional<std::int32_t>>();
  resize->add_option("VIDEO", resize_params->video, "The video")->required();
  resize->add_option("--width", *width, "The new width, a multiple of 4 (default: the video's)")
      ->transform(WholeNumber());
  resize->add_option("--height", *height, "The new height (default: the video's)")
      ->transform(WholeNumber());
  resize->add_option("-o,--output", resize_params->output, "The video to write")
      ->capture_default_str()
      ->transform(OutputName(runner, ".avi"));
  resize->add_flag(
      "--no-sound", [resize_params](std::int64_t) { resize_params->sound = false; },
      "Write the video without sound");
  resize->callback([&runner, resize_params, width, height] {
    runner.About({resize_params->video});
    runner.Run([&](Reporter& reporter) {
      // Opening comes first because the missing sizes are read from the opened video. The values
      // go into the copy of the parameters inside inputs, the one ResizeVideo receives.
      ResizeInputs inputs = OpenResizeInputs(*resize_params);
      // What is not given stays as the video has it.
      inputs.params.width = width->value_or(inputs.video.width());
      // Each side is filled on its own, so the proportions may change: a 640 by 480 video with
      // only --width 320 becomes 320 by 480.
      inputs.params.height = height->value_or(inputs.video.height());
      // Moved last, since both value_or calls above still read inputs.video.
      ResizeVideo(std::move(inputs), reporter);
    });
  });
}

}  // namespace aviedit::cli
