// Decodes one picture file through the program's decoder several times and samples it
// into a 300 x 300 preview frame, printing the times. Run under Wine by
// scripts/run-benchmarks.sh beside ImageMagick decoding the same file.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/decode_picture.h"
#include "imaging/picture_sampling.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE TYPE\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (bytes.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  constexpr int kRuns = 5;
  double fastestDecode = 1e300;
  std::optional<folvane::Picture> picture;
  for (int run = 0; run < kRuns; ++run) {
    const Clock::time_point start = Clock::now();
    picture = folvane::DecodePicture(argv[2], bytes);
    fastestDecode = std::min(fastestDecode, MillisecondsSince(start));
    if (!picture) {
      std::fprintf(stderr, "no picture from %s\n", argv[1]);
      return 1;
    }
  }
  constexpr int kSamples = 200;
  const Clock::time_point start = Clock::now();
  std::size_t checksum = 0;
  for (int run = 0; run < kSamples; ++run) checksum += folvane::SampleIntoFrame(*picture, 300, 300)[run];
  const double sampling = MillisecondsSince(start) / kSamples;
  std::printf("%-36s %9.1f ms  (%u x %u, fastest of %d)\n", "DecodePicture under Wine", fastestDecode, picture->width,
              picture->height, kRuns);
  std::printf("%-36s %9.3f ms  (mean of %d; %zu)\n", "SampleIntoFrame 300 x 300 under Wine", sampling, kSamples,
              checksum % 10);
  return 0;
}
