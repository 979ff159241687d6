// Decodes one picture file through the program's decoder several times, whole and at the
// size a 300 x 300 preview frame needs, samples it into that frame and repaints the frame,
// printing the times; the repaint is
// measured beside that of a 100 x 100 picture, to show that it does not depend on the
// picture's size. Run under Wine by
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
#include "imaging/frame_copy_win32.h"
#include "imaging/picture_sampling.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The mean time of one repaint of a 300 x 300 frame showing the picture: the buffer
// sampled at load is copied to a device like the screen.
double RepaintMilliseconds(const folvane::Picture& picture) {
  constexpr int kSide = 300;
  constexpr int kRepaints = 500;
  const std::vector<std::uint32_t> frame = folvane::SampleIntoFrame(picture, kSide, kSide);
  HDC screen = GetDC(nullptr);
  HDC device = CreateCompatibleDC(screen);
  HBITMAP surface = CreateCompatibleBitmap(screen, kSide, kSide);
  HGDIOBJ previous = SelectObject(device, surface);
  const Clock::time_point start = Clock::now();
  for (int run = 0; run < kRepaints; ++run) folvane::CopyFrameToDevice(device, frame, kSide, kSide);
  GdiFlush();
  const double mean = MillisecondsSince(start) / kRepaints;
  // A copy that failed would be fast too: the middle pixel must have arrived.
  const std::uint32_t middle = frame[kSide / 2 * kSide + kSide / 2];
  const COLORREF shown = GetPixel(device, kSide / 2, kSide / 2);
  const bool arrived = shown == RGB((middle >> 16) & 0xFF, (middle >> 8) & 0xFF, middle & 0xFF);
  SelectObject(device, previous);
  DeleteObject(surface);
  DeleteDC(device);
  ReleaseDC(nullptr, screen);
  return arrived ? mean : -1;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t middle = times.size() / 2;
  return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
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
  // Whole, as the preview decoded before; then at the size a 300 x 300 frame needs,
  // sampled into the frame, as it decodes now.
  constexpr int kWholeRuns = 5;
  constexpr int kFrameRuns = 15;
  constexpr int kSide = 300;
  std::optional<folvane::Picture> picture;
  std::vector<double> whole;
  for (int run = 0; run < kWholeRuns; ++run) {
    const Clock::time_point start = Clock::now();
    picture = folvane::DecodePicture(argv[2], bytes);
    whole.push_back(MillisecondsSince(start));
    if (!picture) {
      std::fprintf(stderr, "no picture from %s\n", argv[1]);
      return 1;
    }
  }
  std::optional<folvane::Picture> scaled;
  std::vector<double> forFrame, forFrameSampled;
  for (int run = 0; run < kFrameRuns; ++run) {
    const Clock::time_point start = Clock::now();
    scaled = folvane::DecodePictureForFrame(argv[2], bytes, kSide, kSide);
    forFrame.push_back(MillisecondsSince(start));
    if (!scaled) {
      std::fprintf(stderr, "no scaled picture from %s\n", argv[1]);
      return 1;
    }
    const std::vector<std::uint32_t> frame = folvane::SampleIntoFrame(*scaled, kSide, kSide);
    forFrameSampled.push_back(MillisecondsSince(start));
    if (frame.size() != std::size_t{kSide} * kSide) return 1;
  }
  constexpr int kSamples = 200;
  const Clock::time_point start = Clock::now();
  std::size_t checksum = 0;
  for (int run = 0; run < kSamples; ++run) checksum += folvane::SampleIntoFrame(*picture, 300, 300)[run];
  const double sampling = MillisecondsSince(start) / kSamples;
  const double wholeMedian = Median(whole);
  std::printf("%-36s %9.1f ms  (%u x %u, median of %d)\n", "DecodePicture under Wine", wholeMedian, picture->width,
              picture->height, kWholeRuns);
  std::printf("%-36s %9.1f ms  (%u x %u, median of %d; %.1f times faster)\n", "DecodePictureForFrame 300 x 300",
              Median(forFrame), scaled->width, scaled->height, kFrameRuns, wholeMedian / Median(forFrame));
  std::printf("%-36s %9.1f ms  (median of %d)\n", "  and SampleIntoFrame 300 x 300", Median(forFrameSampled),
              kFrameRuns);
  std::printf("%-36s %9.3f ms  (mean of %d; %zu)\n", "SampleIntoFrame 300 x 300 under Wine", sampling, kSamples,
              checksum % 10);
  std::optional<folvane::Picture> small = folvane::BlankPicture(100, 100);
  std::printf("%-36s %9.3f ms  (mean; picture %u x %u)\n", "repaint 300 x 300 under Wine",
              RepaintMilliseconds(*picture), picture->width, picture->height);
  std::printf("%-36s %9.3f ms  (mean; picture 100 x 100)\n", "repaint 300 x 300 under Wine",
              RepaintMilliseconds(*small));
  return 0;
}
