// Kernel micro-benchmarks: time per frame and pixels per second for every kernel over
// 640 x 480 and 1920 x 1080 pictures, with a plain copy of the same frame bytes measured in
// the same run as the yardstick. After the table the run prints the ratios that the kernels
// are held to: the box filter's cost must not grow with its radius (radius 50 at most 1.5
// times radius 1), it must beat the direct box by at least 20 times at radius 5, and the
// byte-wise kernels must cost at most 4 times the copy of the frame they write.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "support/fixtures.h"
#include "support/reference_kernels.h"

namespace {

using aviedit::BitmapHeader;
using aviedit::FrameBuffer;
using aviedit::reference::RandomFrame;
using aviedit::testing::VideoHeader;

struct Size {
  int width;
  int height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}};

// "name/WxH", the name of one benchmark run.
std::string RunName(const std::string& name, const Size& size) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s/%dx%d", name.c_str(), size.width, size.height);
  return buffer;
}

// One run of `name` for every size: `body(state, size)` makes its inputs and times its own
// loop; the run then counts the pixels and bytes of one frame per iteration.
template <typename Body>
void RegisterForEverySize(const std::string& name, Body body) {
  for (const Size& size : kSizes) {
    const std::string full = RunName(name, size);
    benchmark::RegisterBenchmark(
        full.c_str(),
        [size, body](benchmark::State& state) {
          body(state, size);
          const auto pixels = static_cast<std::int64_t>(size.width) * size.height;
          state.counters["pixels/s"] = benchmark::Counter(
              static_cast<double>(state.iterations() * pixels), benchmark::Counter::kIsRate);
          state.SetBytesProcessed(state.iterations() * pixels * 3);
        })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
}

// A kernel run: `work(first, second, header)` over two random frames of each size.
template <typename Work>
void Register(const std::string& name, Work work) {
  RegisterForEverySize(name, [work](benchmark::State& state, const Size& size) {
    const FrameBuffer first = RandomFrame(size.width, size.height, 1);
    const FrameBuffer second = RandomFrame(size.width, size.height, 2);
    const BitmapHeader header = VideoHeader(size.width, size.height);
    for (auto _ : state) {
      FrameBuffer result = work(first, second, header);
      benchmark::DoNotOptimize(result.bytes().data());
      benchmark::ClobberMemory();
    }
  });
}

void RegisterAll() {
  // The yardstick: the frame's bytes copied into a frame that already exists.
  RegisterForEverySize("Memcpy", [](benchmark::State& state, const Size& size) {
    const FrameBuffer source = RandomFrame(size.width, size.height, 1);
    FrameBuffer target(size.width, size.height);
    for (auto _ : state) {
      std::memcpy(target.bytes().data(), source.bytes().data(), source.size_bytes());
      benchmark::DoNotOptimize(target.bytes().data());
      benchmark::ClobberMemory();
    }
  });
  // A copy into a new frame, as a kernel makes one: allocation included.
  Register("CopyToNewFrame", [](const FrameBuffer& a, const FrameBuffer&, const BitmapHeader&) {
    return FrameBuffer(a);
  });
  Register("Blend", [](const FrameBuffer& a, const FrameBuffer& b, const BitmapHeader& h) {
    return aviedit::BlendFrames(a, b, h, 125, 62);
  });
  Register("Hue", [](const FrameBuffer& a, const FrameBuffer&, const BitmapHeader& h) {
    return aviedit::HueFrame(a, h, 125, 63, 100);
  });
  Register("Gray", [](const FrameBuffer& a, const FrameBuffer&, const BitmapHeader& h) {
    return aviedit::GrayFrame(a, h, 10);
  });
  Register("Edge", [](const FrameBuffer& a, const FrameBuffer&, const BitmapHeader& h) {
    return aviedit::EdgeFrame(a, h, 200);
  });
  Register("Rotate", [](const FrameBuffer& a, const FrameBuffer&, const BitmapHeader& h) {
    return aviedit::RotateFrame(a, h, h.biWidth / 2, h.biHeight / 2, 0.7);
  });
  struct Box {
    const char* name;
    int radius;
  };
  for (const Box box : {Box{"Box/r1", 1}, Box{"Box/r5", 5}, Box{"Box/r50", 50}}) {
    Register(box.name, [radius = box.radius](const FrameBuffer& a, const FrameBuffer&,
                                             const BitmapHeader& h) {
      return aviedit::LinearFilterFrame(a, h, radius);
    });
  }
  // The box summed pixel by pixel, (2r + 1)^2 visits for each result pixel, over rows in
  // parallel like the kernels: the method that the running sums replace.
  Register("DirectBox/r5", [](const FrameBuffer& a, const FrameBuffer&, const BitmapHeader&) {
    return aviedit::reference::Box(a, 5);
  });
  // Enlarged by a factor of 1.25 and reduced to two thirds: the result's pixels are counted.
  Register("Resize/up", [](const FrameBuffer& a, const FrameBuffer&, const BitmapHeader& h) {
    BitmapHeader out;
    return aviedit::ResizeFrame(a, h, h.biWidth * 5 / 4, h.biHeight * 5 / 4, out);
  });
  Register("Resize/down", [](const FrameBuffer& a, const FrameBuffer&, const BitmapHeader& h) {
    BitmapHeader out;
    return aviedit::ResizeFrame(a, h, h.biWidth * 2 / 3, h.biHeight * 2 / 3, out);
  });
}

// Keeps the time per iteration of every run for the ratios printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved table reads cleanly.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the run; without, the single run does.
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        // Names end in "/real_time" (and "_median"); the ratios look runs up by name and
        // size only.
        std::string name = run.benchmark_name();
        const std::size_t suffix = name.find("/real_time");
        if (suffix != std::string::npos) name.erase(suffix);
        // Every run is timed in microseconds, so the ratios need no conversion.
        if (median || medians_.count(name) == 0) time_[name] = run.GetAdjustedRealTime();
        if (median) medians_.insert(name);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nRatios (target in brackets)\n");
    for (const Size& size : kSizes) {
      auto ratio = [&](const std::string& a, const std::string& b, const char* target, bool at_most,
                       double limit) {
        const auto x = time_.find(RunName(a, size));
        const auto y = time_.find(RunName(b, size));
        if (x == time_.end() || y == time_.end()) return;
        const double r = x->second / y->second;
        const bool met = at_most ? r <= limit : r >= limit;
        std::printf("  %-16s / %-8s %4dx%-4d %8.2f  [%s] %s\n", a.c_str(), b.c_str(), size.width,
                    size.height, r, target, met ? "met" : "MISSED");
      };
      ratio("Box/r50", "Box/r1", "<= 1.5", true, 1.5);
      ratio("DirectBox/r5", "Box/r5", ">= 20", false, 20);
      ratio("Blend", "Memcpy", "<= 4", true, 4);
      ratio("Hue", "Memcpy", "<= 4", true, 4);
      ratio("Gray", "Memcpy", "<= 4", true, 4);
      ratio("CopyToNewFrame", "Memcpy", "info", true, 1e9);
    }
  }

 private:
  std::map<std::string, double> time_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  // The ratios depend on how many threads the kernels may use and on what else the machine
  // runs; both go into the table's header.
  benchmark::AddCustomContext("kernel threads", std::to_string(omp_get_max_threads()));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
