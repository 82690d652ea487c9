// Writes an OpenDML video laid out as the writer lays out FRAMES frames of WIDTH x HEIGHT,
// with every header, chunk header and index in place but the pixel data left as holes: a
// file of any size that takes almost no disk, for timing what opening a video reads.
//
//   sparse_open_dml OUT.avi WIDTH HEIGHT FRAMES

#include <cstdlib>
#include <iostream>

#include "formats/avi_plan.h"
#include "formats/avi_writer.h"
#include "formats/binary_file.h"
#include "formats/fourcc.h"
#include "formats/open_dml_chunks.h"
#include "support/fixtures.h"

using namespace aviedit;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: sparse_open_dml OUT.avi WIDTH HEIGHT FRAMES\n";
    return 2;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const int frames = std::atoi(argv[4]);
  const BitmapHeader header = testing::VideoHeader(width, height);
  const AviPlan plan = PlanAviFile(header.biSizeImage, frames);
  if (!plan.open_dml) {
    std::cerr << "sparse_open_dml: that video fits the 4620-byte layout\n";
    return 1;
  }
  BinaryFile file(argv[1], BinaryFile::Mode::kCreate);
  file.Write(OpenDmlHeader(plan, header));
  for (std::size_t i = 0; i < plan.parts.size(); ++i) {
    const RiffPart& part = plan.parts[i];
    if (i > 0) {
      file.Seek(part.start);
      file.Write(ExtensionHeader(part));
    }
    for (std::int32_t k = part.first_frame; k < part.first_frame + part.frame_count; ++k) {
      file.Seek(plan.ChunkPosition(k));
      fourccir(file, FourccValue("00dc"));
      file.WriteU32(plan.frame_bytes);
    }
    file.Seek(part.index_start);
    file.Write(StandardIndex(plan, part));
    if (i == 0) file.Write(LegacyIndex(plan));
  }
  return 0;
}
