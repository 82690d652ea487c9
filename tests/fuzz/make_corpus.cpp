// Writes the seed corpus of the fuzz targets: tiny videos in every layout the reader
// knows (OpenDML included), and tiny pictures with each info-header size and row order.
//
//   fuzz_corpus_maker tests/fuzz/corpus

#include <filesystem>
#include <iostream>
#include <string>

#include "support/fixtures.h"
#include "support/riff_builder.h"

using namespace aviedit;
using namespace aviedit::testing;

namespace {

AviRecipe Recipe(int width, int height, int frames) {
  AviRecipe r;
  r.width = width;
  r.height = height;
  for (int k = 0; k < frames; ++k)
    r.frames.push_back(PatternFrame(width, height < 0 ? -height : height, k));
  return r;
}

// One video of each layout the reader knows.
void WriteVideoSeeds(const std::filesystem::path& avi) {
  std::filesystem::create_directories(avi);
  WritePatternVideo((avi / "ours_4x2.avi").string(), 4, 2, 2);

  AviRecipe padded = Recipe(3, 2, 2);
  WriteAll((avi / "padded_rows_3x2.avi").string(), BuildAvi(padded));

  AviRecipe top_down = Recipe(2, -2, 2);
  top_down.index = AviRecipe::Index::kFromFileStart;
  top_down.info_list = true;
  WriteAll((avi / "top_down_index_from_start.avi").string(), BuildAvi(top_down));

  AviRecipe audio = Recipe(2, 2, 2);
  audio.audio_stream = true;
  audio.rec_groups = true;
  audio.frame_code = "00db";
  WriteAll((avi / "audio_rec_groups.avi").string(), BuildAvi(audio));

  AviRecipe streamed = Recipe(2, 1, 3);
  streamed.index = AviRecipe::Index::kNone;
  streamed.streamed_sizes = true;
  streamed.junk_in_movi = true;
  streamed.declared_frames = 0;
  WriteAll((avi / "streamed_no_index.avi").string(), BuildAvi(streamed));

  AviRecipe tight = Recipe(3, 2, 1);
  tight.padded_rows = false;
  WriteAll((avi / "tight_rows_3x2.avi").string(), BuildAvi(tight));

  AviRecipe indexed = Recipe(4, 2, 1);
  indexed.bit_count = 8;
  indexed.palette_entries = 4;
  WriteAll((avi / "palette_8bit.avi").string(), BuildAvi(indexed));
}

// OpenDML files as our writer lays them out past its limit, laid out by a small limit: a first
// form with idx1, AVIX forms, the super index and a standard index per form.
void WriteOpenDmlSeed(const std::filesystem::path& path, int width, int height, int frames,
                      std::int64_t riff_limit) {
  AviWriter writer(path.string(), VideoHeader(width, height), frames, riff_limit);
  for (int k = 0; k < frames; ++k) writer.WriteFrame(PatternFrame(width, height, k));
  writer.Finish();
}

void WriteOpenDmlSeeds(const std::filesystem::path& avi) {
  WriteOpenDmlSeed(avi / "open_dml_three_forms_2x2.avi", 2, 2, 200, 4096);
  WriteOpenDmlSeed(avi / "open_dml_one_form_4x2.avi", 4, 2, 20, 4096);
}

// One picture of each info-header size and row order.
void WritePictureSeeds(const std::filesystem::path& bmp) {
  std::filesystem::create_directories(bmp);
  const FrameBuffer picture = PatternFrame(3, 2, 1);
  WriteAll((bmp / "bottom_up_40.bmp").string(), BmpBytes(picture, 40, false));
  WriteAll((bmp / "top_down_40.bmp").string(), BmpBytes(picture, 40, true));
  WriteAll((bmp / "header_108_gap.bmp").string(), BmpBytes(picture, 108, false, 6));
  WriteAll((bmp / "header_124_top_down.bmp").string(), BmpBytes(PatternFrame(4, 1), 124, true));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_corpus_maker DIR\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  WriteVideoSeeds(root / "avi_reader");
  WriteOpenDmlSeeds(root / "avi_reader");
  WritePictureSeeds(root / "bmp_reader");
  return 0;
}
