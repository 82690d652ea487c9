// aviedit-cli's conventions: every message after "aviedit-cli: ", an unknown subcommand
// named with the nearest one, warnings for an output's name, one colour syntax, the
// progress line, the examples in the help, and `info --json`.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.h"
#include "support/riff_builder.h"
#include "support/run_cli.h"

namespace aviedit {
namespace {

using testing::CliResult;
using testing::RunCli;
using testing::TempDir;
using testing::WithoutTimeOfDay;

// Every line of `text` starts with the program's name.
bool EveryLinePrefixed(const std::string& text) {
  // Walks from line break to line break and succeeds only if the last one ends the text.
  // "aviedit-cli: a\nb" fails, since "b" is left over, and so would a prefixed line without its
  // line break. An empty text passes, so callers that expect a message must look for it as well.
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    if (text.compare(at, 13, "aviedit-cli: ") != 0) return false;
  }
  return at == text.size();
}

// Each test gets a new folder with a video, a picture and a file that is no video. Commands run
// inside that folder, so names are given without a path and messages can be compared whole.
class Conventions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Thirty frames, numbered 0 to 29, at 25 per second: one second of output takes frames 0 to 24
    // and leaves five unused.
    testing::WritePatternVideo(dir / "v.avi", 8, 4, 30);
    testing::WriteAll(dir / "p.bmp", testing::BmpBytes(testing::PatternFrame(8, 4, 3)));
    testing::WriteAll(dir / "text.avi", std::vector<std::uint8_t>(100, 'x'));
  }
  CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.path()); }
  TempDir dir;
};

// Status 1 stands for work refused, such as a missing file or a frame outside the video; status 2
// for a command line that can't be understood.
TEST_F(Conventions, EveryMessageCarriesTheProgramsNameAndTheFile) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* names;  // a part of the message
  };
  // Where the expected text ends in a line break, nothing may follow the file's name. An empty
  // text is found in any message, so the bare "effect" row checks just the status, the prefix and
  // the empty output. The "-q" row shows that quiet doesn't hide errors, and "xyzzyq", close to no
  // name, gets the whole list instead of a guess.
  const Case cases[] = {
      {{"info", "missing.avi"}, 1, "File not found: missing.avi"},
      {{"frame", "text.avi", "0"}, 1, "text.avi"},
      {{"frame", "v.avi", "40"}, 1, "v.avi"},
      {{"join", "v.avi", "missing.avi"}, 1, "missing.avi"},
      {{"join", "v.avi", "text.avi"}, 1, "Nem Avi file! (text.avi)\n"},
      {{"colour-key", "text.avi", "p.bmp"}, 1, "Nem Avi file! (text.avi)\n"},
      {{"frame", "v.avi"}, 2, "N is required"},
      {{"frame", "v.avi", "x"}, 2, "N: 'x'"},
      {{"effect"}, 2, ""},
      {{"bogus", "v.avi"}, 2, "'bogus' is not a subcommand of aviedit-cli"},
      {{"fram", "v.avi", "1"}, 2, "did you mean 'frame'?"},
      {{"-q", "inof", "v.avi"}, 2, "did you mean 'info'?"},
      {{"effect", "gry", "v.avi"},
       2,
       "'gry' is not a subcommand of aviedit-cli effect; did you "
       "mean 'gray'?"},
      {{"picture", "xyzzyq", "p.bmp"}, 2, "(blend, hue, edges, gray, rotate, blur)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(EveryLinePrefixed(r.err)) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Conventions, AnOutputNamedForAnotherFormatIsWrittenWithAWarning) {
  CliResult r = Run({"frame", "v.avi", "2", "-o", "f.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "aviedit-cli: warning: f.png: written as a BMP picture whatever its name says (it "
            "does not end in .bmp)\n");
  // A BMP file starts with the letters "BM", so the content didn't follow the name.
  EXPECT_EQ(testing::ReadAll(dir / "f.png").at(0), 'B');
  r = Run({"-q", "join", "v.avi", "v.avi", "-o", "j.mp4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "") << "--quiet silences the warnings";
  // The ending is matched in either case, and "-" and "/dev/null" are not held to one.
  for (const char* name : {"F.BMP", "g.Bmp", "-", "/dev/null"}) {
    r = Run({"frame", "v.avi", "2", "-o", name});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << name;
  }
  // Only the last ending counts; ".avi" in the middle of the name doesn't help.
  r = Run({"join", "v.avi", "v.avi", "-o", "j.avi.bmp"});
  EXPECT_NE(r.err.find("does not end in .avi"), std::string::npos) << r.err;
}

TEST_F(Conventions, ACommandThatDoesNothingOrFallsBackWarnsAndStillSucceeds) {
  const auto write_text = [&](const std::string& name, std::string_view text) {
    testing::WriteAll(dir / name, std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  write_text("none.sub", "a title\nno braces here\n");
  // With one second written, frame 25 is the first one past the end. The second line does fall
  // inside, but it has no text and so doesn't count as a caption.
  write_text("late.sub", "{25}{40}after the end\n{0}{9}\n");
  // The other side of that limit: frame 24 is the last one written, so this caption shows and
  // nothing is warned of.
  write_text("early.sub", "{24}{40}on the last frame\n");
  // The first colour can be read; "gold" and "$12" can't. The warning names the frames of the
  // first bad caption, 5 to 9, and counts the other as "1 more".
  write_text("tags.sub", "{0}{4}{c:$0000FF}red\n{5}{9}{c:gold}gold|x\n{10}{12}{C:$12}x\n");
  struct Case {
    std::vector<std::string> args;
    std::string warning;  // the whole of standard error; empty: none
  };
  const std::string missing_font = "No Such Family Anywhere";
  // A range of 5 to 3 is empty and warned of, while 3 to 3 is one frame and silent. The texts
  // about fonts stop at the opening quote, because the family that follows depends on what the
  // machine has installed. The order of the two caption rows matters: both write c.avi, and the
  // file left for the comparison at the end is the one drawn in the fallback font.
  const Case cases[] = {
      {{"effect", "gray", "v.avi", "--start", "5", "--end", "3"},
       "Nothing was changed: the range from frame 5 to 3 is empty: v.avi"},
      {{"effect", "gray", "v.avi", "--start", "3", "--end", "3"}, ""},
      {{"subtitles", "v.avi", "none.sub", "--seconds", "1", "-o", "s.avi"},
       "The subtitle file holds no caption line; the frames are written without captions: "
       "none.sub"},
      {{"subtitles", "v.avi", "late.sub", "--seconds", "1", "-o", "s.avi"},
       "No caption of the subtitle file falls within frames 0 to 24; the frames are written "
       "without captions: late.sub"},
      {{"subtitles", "v.avi", "early.sub", "--seconds", "1", "-o", "s.avi"}, ""},
      {{"subtitles", "v.avi", "late.sub", "--seconds", "0", "-o", "s.avi"}, ""},
      {{"subtitles", "v.avi", "tags.sub", "--seconds", "1", "-o", "s.avi"},
       "The colour of a tag cannot be read in the caption of frames 5 to 9 and 1 more; the "
       "chosen colour is used: tags.sub"},
      {{"caption", "v.avi", "--text", "a", "--x", "0", "--y", "0", "--seconds", "1", "-o", "c.avi"},
       ""},
      {{"caption", "v.avi", "--text", "a", "--x", "0", "--y", "0", "--seconds", "1", "--font",
        missing_font, "-o", "c.avi"},
       "the font '" + missing_font + "' is not installed; the text is drawn in '"},
      {{"subtitles", "v.avi", "early.sub", "--font", missing_font, "-o", "s.avi", "--seconds", "1"},
       "the font '" + missing_font + "' is not installed; the text is drawn in '"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    CliResult r = Run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.warning.empty()) {
      EXPECT_EQ(r.err, "");
      // Rows without a warning have nothing for --quiet to silence, so they aren't run again.
      continue;
    }
    const std::string prefix = "aviedit-cli: warning: " + c.warning;
    // Compares the start only, which leaves room for the family's name and the line break.
    EXPECT_EQ(r.err.substr(0, prefix.size()), prefix) << r.err;
    EXPECT_TRUE(EveryLinePrefixed(r.err)) << r.err;
    // The option goes before the command's name, and the same output is simply written over.
    std::vector<std::string> quiet{"--quiet"};
    quiet.insert(quiet.end(), c.args.begin(), c.args.end());
    r = Run(quiet);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "--quiet silences the warning";
  }
  // The family named as the one drawn instead is installed: asked for, it warns of nothing.
  const CliResult fallen = Run({"caption", "v.avi", "--text", "a", "--x", "0", "--y", "0",
                                "--seconds", "1", "--font", missing_font, "-o", "f.avi"});
  const std::string drawn_in = "is drawn in '";
  // Cuts the family's name out of the warning: it starts after the 13 characters of drawn_in and
  // runs to the last quote. Searching from the end keeps a name with an apostrophe whole.
  const std::size_t at = fallen.err.find(drawn_in);
  ASSERT_NE(at, std::string::npos) << fallen.err;
  const std::string drawn =
      fallen.err.substr(at + drawn_in.size(), fallen.err.rfind('\'') - at - drawn_in.size());
  ASSERT_FALSE(drawn.empty());
  // No -o is given, so the result goes to the default name, output.avi.
  const CliResult r = Run({"caption", "v.avi", "--text", "a", "--x", "0", "--y", "0", "--seconds",
                           "1", "--font", drawn});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "") << drawn;
  // The runs may fall in different seconds, and the file's header carries the time of writing, so
  // that is taken out of both before comparing.
  EXPECT_EQ(WithoutTimeOfDay(testing::ReadAll(dir / "output.avi")),
            WithoutTimeOfDay(testing::ReadAll(dir / "c.avi")))
      << "the family it fell back to draws the same text";
}

TEST_F(Conventions, EveryColourOptionTakesTheSameThreeSpellings) {
  testing::WriteAll(dir / "key.bmp", testing::BmpBytes(testing::PatternFrame(8, 4, 9)));
  std::vector<std::uint8_t> first;
  // One colour three ways: hexadecimal 28, C8 and 07 are 40, 200 and 7. The "#" may be left out
  // and the letters may be small.
  for (const char* key : {"40,200,7", "28C807", "#28c807"}) {
    SCOPED_TRACE(key);
    const CliResult r = Run({"colour-key", "v.avi", "key.bmp", "--key", key, "-o", "k.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first spelling sets the picture that the other two must match byte for byte.
    if (first.empty()) first = testing::ReadAll(dir / "k.bmp");
    EXPECT_EQ(testing::ReadAll(dir / "k.bmp"), first);
  }
  // In turn: a part over 255, too few parts, five digits, a letter that is no hexadecimal digit,
  // nothing at all, an empty part and a negative one.
  for (const char* wrong : {"256,0,0", "1,2", "#12345", "12345G", "", "1,,2", "-1,0,0"}) {
    SCOPED_TRACE(wrong);
    CliResult r = Run({"colour-key", "v.avi", "key.bmp", "--key", wrong});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--key: '" + std::string(wrong) + "' is not a colour"), std::string::npos)
        << r.err;
    // The same refusal from another command, now naming that command's own option.
    r = Run({"caption", "v.avi", "--text", "a", "--x", "0", "--y", "0", "--color", wrong});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--color: '" + std::string(wrong) + "' is not a colour"),
              std::string::npos)
        << r.err;
  }
}

TEST_F(Conventions, ProgressIsALineOfFramesPercentAndTimeLeft) {
  // Standard error is no terminal here: no progress unless asked, none when quiet.
  EXPECT_EQ(Run({"picture", "gray", "p.bmp", "--seconds", "2", "-o", "a.avi"}).err, "");
  EXPECT_EQ(Run({"-q", "--progress", "picture", "gray", "p.bmp", "-o", "a.avi"}).err, "");
  // Two seconds at 25 frames per second make the 50 frames the pattern below expects.
  const CliResult r =
      Run({"--progress", "picture", "gray", "p.bmp", "--seconds", "2", "-o", "a.avi"});
  ASSERT_EQ(r.status, 0);
  // The time left is minutes and seconds, or dashes in its place.
  const std::regex line(R"(frame (\d+)/50  +(\d+)%  ETA (\d+:\d\d|--:--)\n)");
  std::smatch last;
  std::string rest = r.err;
  int lines = 0;
  // match_continuous makes each match begin where the one before ended, so stray text between two
  // lines stops the loop instead of being skipped.
  while (std::regex_search(rest, last, line, std::regex_constants::match_continuous)) {
    ++lines;
    // Leaves before rest is changed: last points into that string and is read after the loop. If
    // the loop ends on text that doesn't match, last is empty and the final comparison fails.
    if (last.suffix().length() == 0) break;
    rest = last.suffix().str();
  }
  ASSERT_GE(lines, 1) << r.err;
  EXPECT_EQ(last.str(), "frame 50/50  100%  ETA 0:00\n") << r.err;
}

TEST_F(Conventions, EveryHelpHasAnExampleAndTheExitStatuses) {
  const std::vector<std::vector<std::string>> commands = {
      {"info"},           {"frame"},
      {"colour-key"},     {"join"},
      {"split"},          {"resize"},
      {"transition"},     {"caption"},
      {"subtitles"},      {"effect", "gray"},
      {"effect", "blur"}, {"picture", "blend"},
      {"picture", "hue"}, {"picture", "rotate"}};
  // Taken by value, because --help is added to the list below.
  for (std::vector<std::string> args : commands) {
    std::string name;
    for (const std::string& a : args) name += " " + a;
    SCOPED_TRACE(name);
    args.push_back("--help");
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 0);
    // name begins with a space, giving "aviedit-cli effect gray " for instance. The space after it
    // demands that the example goes on with arguments.
    EXPECT_NE(r.out.find("Example:\n  aviedit-cli" + name + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("130 interrupted"), std::string::npos);
  }
  const CliResult r = Run({"--help"});
  EXPECT_NE(r.out.find("Exit status: 0 done, 1 refused or failed"), std::string::npos);
}

TEST_F(Conventions, InfoJsonHoldsEveryFieldInfoPrints) {
  const CliResult r = Run({"info", "v.avi", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared whole, so a change in the order of the fields, the spacing or the type of a value
  // fails here.
  EXPECT_EQ(r.out,
            "{\"width\": 8, \"height\": 4, \"bit_count\": 24, \"compression\": 0, \"frames\": 30, "
            "\"declared_frames\": 30, \"rate\": \"25/1\", \"row_order\": \"bottom-up\", "
            "\"sound_streams\": [], \"repairs\": []}\n");
  // A refused file leaves standard output empty rather than holding half an object.
  EXPECT_EQ(Run({"info", "text.avi", "--json"}).out, "");

  // A sound stream is an object of its fields; the one line of `info` says the same.
  testing::AviRecipe with_sound;
  for (int k = 0; k < 2; ++k) with_sound.frames.push_back(testing::PatternFrame(8, 4, k));
  with_sound.audio_stream = true;
  testing::Bytes format;
  for (const int v : {1, 2}) testing::PutU16(format, static_cast<std::uint16_t>(v));  // PCM, stereo
  // Samples per second, then bytes per second: 8000 samples x 2 channels x 2 bytes = 32000.
  testing::PutU32(format, 8000);
  testing::PutU32(format, 32000);
  // Bytes per sample of both channels together, bits per sample, and no extra bytes after the
  // format.
  for (const int v : {4, 16, 0}) testing::PutU16(format, static_cast<std::uint16_t>(v));
  with_sound.audio_format = format;
  // Two chunks of 1280 bytes make the 2560 expected below; at 32000 bytes per second that is 0.080
  // seconds.
  with_sound.audio_chunks = {testing::Bytes(1280, 1), testing::Bytes(1280, 2)};
  testing::WriteAll(dir / "sound.avi", testing::BuildAvi(with_sound));
  const std::string sound_json = Run({"info", "sound.avi", "--json"}).out;
  EXPECT_NE(sound_json.find("\"sound_streams\": [{\"stream\": 1, \"format_tag\": 1, \"pcm\": "
                            "true, \"channels\": 2, \"sample_rate\": 8000, \"bits\": 16, "
                            "\"bytes\": 2560, \"seconds\": 0.080}], "),
            std::string::npos)
      << sound_json;

  // A capture cut inside its last frame: every repair line of `info` is one item of the
  // array, in order, and the fields of the other lines stay as they are.
  std::vector<std::uint8_t> cut = testing::ReadAll(dir / "v.avi");
  // The index is an 8-byte header and 30 entries of 16 bytes, 488 in all. A frame holds 4 rows of
  // 24 bytes, so cutting 50 more leaves 46 of the last frame's 96 and 29 whole frames. This needs
  // the index to be the last thing in the file.
  cut.resize(cut.size() - 8 - 30 * 16 - 50);  // the index and 50 bytes of the last frame
  testing::WriteAll(dir / "cut.avi", cut);
  const std::string text = Run({"info", "cut.avi"}).out;
  // Builds the array from the plain output: the lines "repair: a" and "repair: b" become "a", "b",
  // each in quotes. The 8 skipped characters are the length of "repair: ". Nothing is escaped
  // here, so a repair text with a quote or a backslash in it would not match.
  std::string repairs;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find("repair: ", at)) != std::string::npos;) {
    const std::size_t end = text.find('\n', found);
    repairs += (repairs.empty() ? "\"" : ", \"") + text.substr(found + 8, end - found - 8) + "\"";
    at = end;
  }
  // With a single repair, neither the separator nor the order would be tested.
  ASSERT_NE(repairs.find(", "), std::string::npos) << "two repairs at least: " << text;
  const CliResult damaged = Run({"info", "cut.avi", "--json"});
  EXPECT_EQ(damaged.status, 0);
  EXPECT_NE(damaged.out.find("\"frames\": 29, "), std::string::npos) << damaged.out;
  // Compares from the field's name to the end of the output, so the repairs must also stay the
  // last field.
  EXPECT_EQ(damaged.out.substr(damaged.out.find("\"repairs\"")),
            "\"repairs\": [" + repairs + "]}\n");
}

}  // namespace
}  // namespace aviedit
