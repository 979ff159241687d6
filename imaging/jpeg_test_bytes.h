#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "imaging/decoder_test_bytes.h"

namespace folvane {

struct TiffEntry {
  unsigned tag;
  unsigned type;
  std::uint32_t value;
};

// A TIFF structure as EXIF stores it: the header in the given byte order and IFD0 at
// offset 8 with these entries, each of one value held in the entry itself.
inline std::vector<std::uint8_t> ExifTiff(bool bigEndian, std::initializer_list<TiffEntry> entries) {
  TestBytes bytes;
  auto u16 = [&](unsigned value) { bigEndian ? bytes.Be16(value) : bytes.Le16(value); };
  auto u32 = [&](std::uint32_t value) { bigEndian ? bytes.Be32(value) : bytes.Le32(value); };
  bytes.U8(bigEndian ? std::initializer_list<unsigned>{'M', 'M'} : std::initializer_list<unsigned>{'I', 'I'});
  u16(42);
  u32(8);
  u16(static_cast<unsigned>(entries.size()));
  for (const TiffEntry& entry : entries) {
    u16(entry.tag);
    u16(entry.type);
    u32(1);
    // A short sits in the first two bytes of the value field.
    if (entry.type == 3) {
      u16(entry.value);
      u16(0);
    } else {
      u32(entry.value);
    }
  }
  u32(0);
  return bytes.Bytes();
}

// One marker segment: FF, the marker, the length that counts itself, the payload.
inline std::vector<std::uint8_t> JpegSegment(unsigned marker, const std::vector<std::uint8_t>& payload) {
  TestBytes bytes;
  bytes.U8({0xFF, marker}).Be16(static_cast<unsigned>(payload.size() + 2)).Append(payload);
  return bytes.Bytes();
}

// The start of a JPEG up to its first scan: SOI, an EXIF segment when tiff is not empty,
// the frame header (marker 0xC0 baseline, 0xC2 progressive) of three components.
inline std::vector<std::uint8_t> JpegHead(unsigned frameMarker, unsigned width, unsigned height,
                                          const std::vector<std::uint8_t>& tiff) {
  TestBytes bytes;
  bytes.U8({0xFF, 0xD8});
  bytes.Append(JpegSegment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
  if (!tiff.empty()) {
    TestBytes exif;
    exif.U8({'E', 'x', 'i', 'f', 0, 0}).Append(tiff);
    bytes.Append(JpegSegment(0xE1, exif.Bytes()));
  }
  TestBytes frame;
  frame.U8({8}).Be16(height).Be16(width).U8({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  bytes.Append(JpegSegment(frameMarker, frame.Bytes()));
  bytes.Append(JpegSegment(0xDA, {3, 1, 0, 2, 0x11, 3, 0x11, 0, 63, 0}));
  bytes.U8({0x12, 0x34, 0xFF, 0xD9});
  return bytes.Bytes();
}

}  // namespace folvane
