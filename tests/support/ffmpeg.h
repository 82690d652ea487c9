#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/frame_buffer.h"

namespace aviedit::testing {

// ffmpeg and ffprobe as independent peers: what they say of a file we wrote, and the
// frames they decode from it.

// Single-quotes a path for the shell.
inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command and gives back what it printed on standard output; `status` gets
// its exit status.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = ::pclose(pipe);
  if (status) *status = rc;
  return out;
}

// What ffprobe prints on its standard error for the file (empty for a sound file), or a
// note when it failed.
inline std::string FfprobeComplaints(const std::string& path) {
  int status = 0;
  const std::string err = RunCommand(
      "ffprobe -v warning -show_streams -count_frames " + ShellQuote(path) + " 2>&1 >/dev/null",
      &status);
  if (status != 0) return "ffprobe failed: " + err;
  return err;
}

// The number of video frames ffprobe counts in the file.
inline int FfprobeFrameCount(const std::string& path) {
  const std::string out = RunCommand(
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
      "stream=nb_read_frames -of csv=p=0 " +
      ShellQuote(path));
  return out.empty() ? -1 : std::stoi(out);
}

// Every frame ffmpeg decodes from the file's first video stream, as top-down pictures.
inline std::vector<FrameBuffer> DecodeWithFfmpeg(const std::string& path, int width, int height) {
  const std::string raw = RunCommand("ffmpeg -v error -i " + ShellQuote(path) +
                                     " -map 0:v:0 -f rawvideo -pix_fmt bgr24 -");
  std::vector<FrameBuffer> frames;
  const std::size_t frame_bytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  for (std::size_t at = 0; frame_bytes > 0 && at + frame_bytes <= raw.size(); at += frame_bytes) {
    FrameBuffer f(width, height);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(raw.data()) + at, frame_bytes, f.row(0));
    frames.push_back(std::move(f));
  }
  return frames;
}

}  // namespace aviedit::testing
