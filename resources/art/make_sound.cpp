// Makes the reminder sound from a formula, so the repository holds no binary audio.
// Run as: make_sound OUTFILE
//
// Writes a WAVE file: PCM, 2 channels, 11025 samples per second, 16 bits, 1.5 seconds:
// two soft bell strokes, a fifth apart, each fading out. The output is the same on
// every run.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 11025;
constexpr int kChannels = 2;
constexpr int kBits = 16;
constexpr int kFrames = kRate * 3 / 2;

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const char* text) {
  for (const char* c = text; *c; ++c) out.push_back(static_cast<std::uint8_t>(*c));
}

// A bell stroke starting at `start` seconds: a tone with one overtone, a quick attack
// and an exponential fade.
double Stroke(double t, double start, double frequency) {
  if (t < start) return 0.0;
  double s = t - start;
  double envelope = std::min(1.0, s / 0.01) * std::exp(-s * 3.2);
  double tone =
      std::sin(2 * std::numbers::pi * frequency * s) + 0.3 * std::sin(2 * std::numbers::pi * 2 * frequency * s);
  return envelope * tone / 1.3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sound OUTFILE\n";
    return 2;
  }
  const std::uint32_t dataSize = kFrames * kChannels * kBits / 8;
  std::vector<std::uint8_t> out;
  PutText(out, "RIFF");
  Put(out, 36 + dataSize, 4);
  PutText(out, "WAVE");
  PutText(out, "fmt ");
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, kChannels, 2);
  Put(out, kRate, 4);
  Put(out, kRate * kChannels * kBits / 8, 4);
  Put(out, kChannels * kBits / 8, 2);
  Put(out, kBits, 2);
  PutText(out, "data");
  Put(out, dataSize, 4);
  for (int frame = 0; frame < kFrames; ++frame) {
    double t = static_cast<double>(frame) / kRate;
    double first = Stroke(t, 0.0, 880.0);
    double second = Stroke(t, 0.35, 1318.5);
    // The first stroke leans left, the second right.
    double left = 0.5 * (0.8 * first + 0.4 * second);
    double right = 0.5 * (0.4 * first + 0.8 * second);
    for (double sample : {left, right}) {
      auto value = static_cast<std::int16_t>(std::lround(sample * 32767.0 * 0.9));
      Put(out, static_cast<std::uint16_t>(value), 2);
    }
  }
  std::ofstream file(argv[1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return file ? 0 : 1;
}
