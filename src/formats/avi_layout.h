#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/avi_headers.h"
#include "formats/binary_file.h"
#include "formats/bitmap_header.h"
#include "formats/frame_table.h"
#include "formats/sound_stream.h"

namespace aviedit {

// Receives the first code of a file read as a video (the window shows it as its title).
using TitleSink = std::function<void(const std::string&)>;

// Everything the reader learns from a file's structure.
struct AviLayout {
  BitmapHeader header;  // the strf info header; ParseAviLayout makes biHeight positive
  bool top_down = false;
  AviStreamHeader stream;
  AviMainHeader main;
  std::vector<std::uint8_t> palette;  // strf bytes behind the info header
  int stream_number = 0;              // the video stream's number in the chunk codes
  MoviRange movi;                     // the first movi list
  FrameTable frames;                  // the video stream's frames in order
  // The fccType of every stream the header list holds, in stream order ("vids", "auds").
  std::vector<std::string> stream_types;
  // The sound streams ("auds" with a WAVEFORMATEX), each with its chunks in order.
  std::vector<SoundStream> sounds;

  // OpenDML: the total frame count that dmlh gives, the number of RIFF forms (the first and
  // its "AVIX" extensions), and where the video stream's super index (indx) holds its data.
  std::optional<std::uint32_t> dmlh_frames;
  int riff_forms = 1;
  std::int64_t super_index_data = -1;  // -1: the stream has none
  std::uint32_t super_index_size = 0;
  bool frames_from_super_index = false;  // the frames came from indx and its ix00 chunks

  // What the reader repaired to read a damaged file, one line each ("index ignored: ...");
  // empty for an undamaged file. In-place changes refuse a file that needed repair.
  std::vector<std::string> repairs;
  // Frame chunks of no bytes (frames a capture tool dropped): each repeats the frame before it,
  // so that two frame numbers share one chunk (`frames` keeps them as runs).
  std::size_t dropped_frames = 0;
};

// Reads a RIFF AVI file's structure: the header lists (ReadAviHeaders), the movi list
// wherever it stands (FindMoviList, also in OpenDML "AVIX" extensions), and the video frames
// from the OpenDML super index and its standard indexes, from idx1 (offsets from the movi
// code or the file start) or, without a usable index, by walking the movi lists, "LIST rec "
// groups included. Chunks of other streams, JUNK, INFO,
// vprp and odml chunks are passed over. Refuses what is not an AVI ("Nem Avi file!") and
// damaged structure.
[[nodiscard]] AviLayout ParseAviLayout(BinaryFile& file, const TitleSink& title = {});

// Fills the layout's records from the file's header list: the picture format (biHeight as
// stored, negative in a top-down file; the file-header fields are kept), the stream and main
// headers, the palette and the video stream's number. Gives the title the file's first code.
void ReadAviHeaders(BinaryFile& file, AviLayout& layout, const TitleSink& title = {});

// Where the file's first movi list holds its data; leaves the file at MoviStart.
[[nodiscard]] MoviRange FindMoviList(BinaryFile& file);

}  // namespace aviedit
