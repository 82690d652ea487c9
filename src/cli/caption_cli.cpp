/*
 * Registers the caption and subtitles commands, which draw text into a video's frames. Parsing
 * fills an options struct that each command shares with its callback; the callback copies it into
 * the parameters of the caption work, starts Qt for the fonts, queues a font warning and hands the
 * work to the CliRunner. The colour texts are checked while parsing and read again when the Font
 * and CaptionEdge are built, so that later reading relies on the earlier check. Qt has to be
 * running before the font check and until the run has ended.
 */
#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/colours.h"
#include "cli/output_names.h"
#include "cli/subcommands.h"
#include "cli/usage.h"
#include "cli/whole_numbers.h"
#include "commands/captions/caption_work.h"
#include "commands/core/dialog_inputs.h"
#include "drawing/image_surface.h"

namespace aviedit::cli {
namespace {

// Text is measured and drawn with Qt's fonts, which need a QGuiApplication. Without a
// platform chosen by the user it runs on the offscreen platform, so no display is needed.
// Qt's own notes and warnings (a missing runtime folder and the like) are not the
// command's messages and stay off standard error; its critical errors still show.
class TextDrawingApp {
 public:
  // The message filter goes in before the application is made, so that what Qt says while starting
  // up is filtered too.
  TextDrawingApp() : previous_handler_(qInstallMessageHandler(QtProblemsOnly)) {
    // QGuiApplication picks its platform while it is constructed, so the variable must be set
    // before that. A value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  ~TextDrawingApp() {
    // The application goes first, while the filter is still in place; only then does the earlier
    // handler come back.
    app_.reset();
    qInstallMessageHandler(previous_handler_);
  }
  TextDrawingApp(const TextDrawingApp&) = delete;
  TextDrawingApp& operator=(const TextDrawingApp&) = delete;

 private:
  // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are static
  // rather than locals of the constructor.
  static inline char name_[] = "aviedit-cli";
  static inline char* argv_[] = {name_, nullptr};
  static inline int argc_ = 1;
  static void QtProblemsOnly(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
      // The prefix is printed by its length, so it need not end in a null character.
      std::fprintf(stderr, "%.*s%s\n", static_cast<int>(kMessagePrefix.size()),
                   kMessagePrefix.data(), qPrintable(text));
    }
  }

  QtMessageHandler previous_handler_;
  std::unique_ptr<QGuiApplication> app_;
};

// The font options shared by both commands.
struct FontOptions {
  // The defaults come from a default-made Font, so the help text and a run without options agree
  // with it.
  std::string family = Font{}.family;
  int size = Font{}.point_size;
  std::string colour = "000000";
  int outline = 0;
  // Empty means that no colour was given; ToEdge then leaves the edge's own default in place.
  std::string outline_colour;
  bool shadow = false;
  bool antialias = false;

  // A shadow is cast as far as the outline is wide, at least 1 pixel.
  captions::CaptionEdge ToEdge() const {
    captions::CaptionEdge edge;
    edge.outline = outline;
    // The empty text must be skipped here: ReadColour gives nothing for it, and there would be no
    // value to dereference.
    if (!outline_colour.empty()) edge.outline_colour = *ReadColour(outline_colour);  // checked

    // With --shadow, an outline of 0 gives a shadow of 1 and an outline of 4 gives 4; without the
    // flag it is 0 whatever the outline.
    edge.shadow = shadow ? std::max(outline, 1) : 0;
    edge.antialias = antialias;
    return edge;
  }

  Font ToFont() const {
    Font font;
    font.family = family;
    font.point_size = size;
    font.colour = *ReadColour(colour);  // checked when parsed
    return font;
  }
};

// Warns when the font family asked for with --font is not installed, naming the one drawn
// instead. The default family falling back to the system's sans font is no surprise and
// goes unsaid. Needs the QGuiApplication.
void WarnWhenFontFallsBack(const CLI::App& command, const FontOptions& options, CliRunner& runner) {
  // The count tells whether the option was typed; the family alone cannot, since it holds a
  // default.
  if (command.count("--font") == 0) return;
  if (QFontDatabase::hasFamily(QString::fromStdString(options.family))) return;
  const std::string drawn = ToQFont(options.ToFont()).family().toStdString();
  runner.Warn("the font '" + options.family + "' is not installed; the text is drawn in '" + drawn +
              "'");
}

// The options write straight into the struct's fields, so it must stay at the same address until
// parsing is over. Both callers keep it in a shared_ptr for this.
void AddFontOptions(CLI::App* command, FontOptions& options) {
  command
      ->add_option("--font", options.family,
                   "The font family (the system's sans font "
                   "where it is missing)")
      ->capture_default_str();
  command->add_option("--size", options.size, "The font size in points at 96 pixels per inch")
      ->transform(WholeNumber())
      ->capture_default_str();
  command
      ->add_option("--color,--colour", options.colour, "The text colour: RRGGBB, #RRGGBB or R,G,B")
      ->capture_default_str()
      ->check(Colour());
  command
      ->add_option("--outline", options.outline,
                   "An outline this many pixels wide around the text (0: none)")
      ->transform(WholeNumber())
      ->capture_default_str();
  command
      ->add_option("--outline-color", options.outline_colour,
                   "The outline and shadow colour as RRGGBB, #RRGGBB or R,G,B (default: black "
                   "for light text, white for dark)")
      ->check(Colour());
  command->add_flag("--shadow", options.shadow,
                    "A shadow right and down of the text, as far as the outline is wide "
                    "(at least 1 pixel)");
  command->add_flag("--antialias", options.antialias,
                    "Smooth glyph edges, blended into the frame (default: every pixel the text's "
                    "colour, the outline's or untouched)");
}

}  // namespace

void AddCaptionCommands(CLI::App& app, CliRunner& runner) {
  struct CaptionOptions {
    std::string video, output = "output.avi", text;
    std::int32_t x = 0, y = 0, seconds = 5;
    bool no_sound = false;
    FontOptions font;
  };
  auto* caption = app.add_subcommand("caption", "Burn one line of text into every frame");
  // Shared with the callback below, which holds a copy of the pointer: the struct outlives this
  // function and is still there when the command line is parsed.
  auto c = std::make_shared<CaptionOptions>();
  caption->add_option("VIDEO", c->video, "The video")->required();
  caption->add_option("--text", c->text, "The text")->required();
  caption->add_option("--x", c->x, "The frame column of the text's left edge")
      ->transform(WholeNumber())
      ->required();
  caption->add_option("--y", c->y, "The frame row of the text's top edge")
      ->transform(WholeNumber())
      ->required();
  caption->add_option("--seconds", c->seconds, "The output length (25 frames a second)")
      ->transform(WholeNumber())
      ->capture_default_str();
  AddFontOptions(caption, c->font);
  caption->add_option("-o,--output", c->output, "The video to write")
      ->capture_default_str()
      ->transform(OutputName(runner, ".avi"));
  caption->add_flag("--no-sound", c->no_sound, "Write the video without sound");
  // The runner is held by reference, so it must outlive the parsing of the app. The command
  // pointer belongs to the app.
  caption->callback([&runner, c, caption] {
    captions::CaptionParams params;
    params.video = c->video;
    params.output = c->output;
    params.text = c->text;
    params.x = c->x;
    // Widened to 64 bits before the addition, so that a row near 2147483647 does not overflow a
    // 32-bit integer.
    params.y = static_cast<std::int64_t>(c->y) + kFrameTop;
    params.seconds = c->seconds;
    params.sound = !c->no_sound;
    params.font = c->font.ToFont();
    params.edge = c->font.ToEdge();
    // Made here rather than at registration, so that Qt starts only when this command is chosen.
    // Being a local, it lasts until Run has returned.
    TextDrawingApp gui;
    // Must come before Run, which prints the queued warnings at its start.
    WarnWhenFontFallsBack(*caption, c->font, runner);
    runner.About({params.video});
    // The work runs on another thread, but Run joins it before returning, so capturing the
    // parameters by reference holds. The inputs are opened inside the work, after the runner has
    // rolled back an interrupted change and where a failure becomes a message and an exit status.
    runner.Run([&](Reporter& reporter) {
      captions::BurnCaption(captions::OpenCaptionInputs(params), reporter);
    });
  });

  struct SubtitleOptions {
    std::string video, subtitles, output = "output.avi", encoding;
    std::int32_t seconds = 5;
    bool no_sound = false;
    FontOptions font;
  };
  auto* subtitles =
      app.add_subcommand("subtitles", "Burn the captions of a subtitle file into the frames");
  auto s = std::make_shared<SubtitleOptions>();
  subtitles->add_option("VIDEO", s->video, "The video")->required();
  subtitles
      ->add_option("SUBTITLES", s->subtitles,
                   "The subtitle file (MicroDVD {start}{end}text lines, or SRT)")
      ->required();
  subtitles->add_option("--seconds", s->seconds, "The output length (25 frames a second)")
      ->transform(WholeNumber())
      ->capture_default_str();
  subtitles->add_option("--encoding", s->encoding,
                        "The encoding of a subtitle file without a byte-order mark (an iconv "
                        "name such as CP1251; by default UTF-8, else Windows-1250)");
  AddFontOptions(subtitles, s->font);
  subtitles->add_option("-o,--output", s->output, "The video to write")
      ->capture_default_str()
      ->transform(OutputName(runner, ".avi"));
  subtitles->add_flag("--no-sound", s->no_sound, "Write the video without sound");
  // Follows the same order as the caption callback: parameters, Qt, font warning, files, run.
  subtitles->callback([&runner, s, subtitles] {
    captions::SubtitleParams params;
    params.video = s->video;
    params.subtitles = s->subtitles;
    params.encoding = s->encoding;
    params.output = s->output;
    params.seconds = s->seconds;
    params.sound = !s->no_sound;
    params.font = s->font.ToFont();
    params.edge = s->font.ToEdge();
    TextDrawingApp gui;
    WarnWhenFontFallsBack(*subtitles, s->font, runner);
    // Both inputs are named, so a failure message that mentions neither gets both added.
    runner.About({params.video, params.subtitles});
    runner.Run([&](Reporter& reporter) {
      captions::BurnSubtitles(captions::OpenSubtitleInputs(params), reporter);
    });
  });
}

}  // namespace aviedit::cli
