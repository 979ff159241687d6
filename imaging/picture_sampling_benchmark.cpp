// Sampling a decoded picture into the preview frame, for pictures of very different
// sizes: the cost follows the frame, not the picture. Decoding our own formats beside it.
#include <benchmark/benchmark.h>

#include <vector>

#include "imaging/picture_sampling.h"
#include "imaging/tga_decoder.h"

namespace folvane {
namespace {

Picture Noise(std::uint32_t width, std::uint32_t height) {
  Picture picture{width, height, std::vector<std::uint32_t>(std::size_t{width} * height)};
  std::uint32_t state = 12345;
  for (std::uint32_t& pixel : picture.pixels) {
    state = state * 1664525u + 1013904223u;
    pixel = state | 0xFF000000u;
  }
  return picture;
}

void SampleIntoPreviewFrame(benchmark::State& state) {
  const Picture picture = Noise(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(SampleIntoFrame(picture, 300, 300));
  state.counters["frame_pixels_per_s"] =
      benchmark::Counter(300.0 * 300.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(SampleIntoPreviewFrame)
    ->Args({100, 100})
    ->Args({6000, 4000})
    ->Args({20000, 3000})
    ->Unit(benchmark::kMicrosecond);

// An uncompressed 24-bit TGA of 6000 x 4000 pixels, stored from the bottom.
void DecodeLargeTga(benchmark::State& state) {
  const std::uint32_t width = 6000, height = 4000;
  std::vector<std::uint8_t> bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (std::uint32_t value : {width, height}) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  bytes.push_back(24);
  bytes.push_back(0);
  bytes.resize(bytes.size() + std::size_t{width} * height * 3, 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeTga(bytes));
  state.counters["MiB_per_s"] =
      benchmark::Counter(static_cast<double>(bytes.size()) / 1048576.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(DecodeLargeTga)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace folvane
