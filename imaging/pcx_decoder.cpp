/*
 * Decodes PCX bytes into a Picture of 0xAARRGGBB pixels. DecodePcx reads the 128-byte header into
 * a PcxLayout and lets FillPalette choose the palette, which may also cut a trailing palette off
 * the pixel data. It then refuses sizes the remaining bytes cannot produce. Finally it pulls one
 * scanline at a time from a single ScanlineReader and has ConvertLine turn each one into a picture
 * row. The reader keeps its place and any unfinished run between rows, so rows must be read in
 * order.
 */
#include "imaging/pcx_decoder.h"

#include <array>
#include <vector>

#include "imaging/byte_order.h"

namespace folvane {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::size_t kHeaderPaletteOffset = 16;
constexpr std::uint8_t kEndPaletteMarker = 0x0C;
constexpr std::size_t kEndPaletteSize = 1 + 256 * 3;
// A run byte carries a count of up to 63 in its low six bits.
constexpr std::uint8_t kRunFlag = 0xC0;
constexpr std::size_t kLongestRun = 63;

// The stored scanlines, run-length encoded or plain. Runs may carry on from one
// scanline into the next, as some writers make them.
class ScanlineReader {
 public:
  ScanlineReader(std::span<const std::uint8_t> data, bool runLength) : data_(data), runLength_(runLength) {}

  // Fills all of line or returns false. With runLength on, a byte with both top bits set is a run
  // code: its low six bits count copies of the next byte, so 0xC3 0x07 gives 7, 7, 7. Any other
  // byte is copied as it stands. A run longer than what is left of line stays pending for the next
  // call.
  bool Read(std::span<std::uint8_t> line) {
    for (std::uint8_t& byte : line) {
      if (pendingCount_ == 0) {
        if (at_ >= data_.size()) return false;
        const std::uint8_t code = data_[at_++];
        if (!runLength_ || (code & kRunFlag) != kRunFlag) {
          byte = code;
          continue;
        }
        if (at_ >= data_.size()) return false;
        pendingCount_ = code & ~kRunFlag;
        pendingValue_ = data_[at_++];
        // A count of zero (code 0xC0) is refused: falling through would write a byte and decrement
        // the count below zero, wrapping it.
        if (pendingCount_ == 0) return false;
      }
      byte = pendingValue_;
      --pendingCount_;
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> data_;
  bool runLength_;
  std::size_t at_ = 0;
  std::size_t pendingCount_ = 0;
  std::uint8_t pendingValue_ = 0;
};

struct PcxLayout {
  std::uint32_t width = 0;
  int bitsPerPixel = 0;
  int planes = 0;
  std::size_t bytesPerLine = 0;
  std::array<std::uint32_t, 256> palette{};
};

std::uint32_t PaletteEntry(const std::uint8_t* rgb) { return OpaquePixel(rgb[0], rgb[1], rgb[2]); }

// One pixel's bits from a packed line of bitsPerPixel bits per pixel, highest bits first.
unsigned PackedBits(const std::uint8_t* line, std::uint32_t x, int bitsPerPixel) {
  const std::size_t bit = std::size_t{x} * static_cast<unsigned>(bitsPerPixel);
  // Bits come highest first. With 2 bits per pixel and x = 1, bit is 2 and shift is 8 - 2 - 2 = 4,
  // so 0b00011011 gives 0b01, index 1. A pixel never spans two bytes because 1, 2, 4 and 8 each
  // divide 8.
  const unsigned shift = 8 - static_cast<unsigned>(bitsPerPixel) - bit % 8;
  return line[bit / 8] >> shift & ((1u << bitsPerPixel) - 1);
}

void ConvertLine(const PcxLayout& layout, const std::uint8_t* line, std::uint32_t* out) {
  const std::size_t stride = layout.bytesPerLine;
  for (std::uint32_t x = 0; x < layout.width; ++x) {
    if (layout.bitsPerPixel == 8 && layout.planes >= 3) {
      // Planes are red, green, blue and, with four, alpha; bytes 0xFF, 0x10, 0x20, 0x40 give
      // 0x40FF1020.
      const std::uint32_t alpha = layout.planes == 4 ? line[3 * stride + x] : 0xFFu;
      out[x] = alpha << 24 | static_cast<std::uint32_t>(line[x]) << 16 |
               static_cast<std::uint32_t>(line[stride + x]) << 8 | line[2 * stride + x];
    } else if (layout.bitsPerPixel == 1) {
      unsigned index = 0;
      for (int plane = 0; plane < layout.planes; ++plane) {
        // Plane p supplies bit p of the index, so bits 1, 1, 0, 0 in four planes give index 3.
        index |= PackedBits(line + static_cast<std::size_t>(plane) * stride, x, 1) << plane;
      }
      out[x] = layout.palette[index];
    } else {
      out[x] = layout.palette[PackedBits(line, x, layout.bitsPerPixel)];
    }
  }
}

bool SupportedDepth(int bitsPerPixel, int planes) {
  switch (bitsPerPixel) {
    case 1: return planes >= 1 && planes <= 4;
    case 2:
    case 4: return planes == 1;
    case 8: return planes == 1 || planes == 3 || planes == 4;
    default: return false;
  }
}

// The palette that indices of this depth select from.
void FillPalette(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t>& data, PcxLayout& layout) {
  // The marker is looked for 769 bytes before the end of the data after the header. Without it,
  // entry i is the grey i, i, i.
  if (layout.bitsPerPixel == 8 && layout.planes == 1) {
    const bool hasEndPalette =
        data.size() >= kEndPaletteSize && data[data.size() - kEndPaletteSize] == kEndPaletteMarker;
    for (unsigned i = 0; i < 256; ++i) {
      const auto grey = static_cast<std::uint8_t>(i);
      layout.palette[i] = hasEndPalette ? PaletteEntry(&data[data.size() - kEndPaletteSize + 1 + i * 3])
                                        : OpaquePixel(grey, grey, grey);
    }
    // The trimmed palette no longer counts in the size check below, and a short image fails
    // instead of reading palette bytes as pixels.
    if (hasEndPalette) data = data.first(data.size() - kEndPaletteSize);
    return;
  }
  bool headerPaletteEmpty = true;
  for (unsigned i = 0; i < 16; ++i) {
    const std::uint8_t* rgb = &bytes[kHeaderPaletteOffset + i * 3];
    layout.palette[i] = PaletteEntry(rgb);
    if (rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0) headerPaletteEmpty = false;
  }
  // Old two-colour writers leave the header palette empty and mean black and white.
  if (layout.bitsPerPixel * layout.planes == 1 && headerPaletteEmpty) layout.palette[1] = OpaquePixel(255, 255, 255);
}

}  // namespace

std::optional<Picture> DecodePcx(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize || bytes[0] != kManufacturer || bytes[2] > 1) return std::nullopt;
  PcxLayout layout;
  const bool runLength = bytes[2] == 1;
  layout.bitsPerPixel = bytes[3];
  const std::uint16_t left = ReadLittle16(&bytes[4]);
  const std::uint16_t top = ReadLittle16(&bytes[6]);
  const std::uint16_t right = ReadLittle16(&bytes[8]);
  const std::uint16_t bottom = ReadLittle16(&bytes[10]);
  layout.planes = bytes[65];
  layout.bytesPerLine = ReadLittle16(&bytes[66]);
  if (right < left || bottom < top || !SupportedDepth(layout.bitsPerPixel, layout.planes)) return std::nullopt;
  // The edges are inclusive, so 0 to 1 gives 2. The value is widened so that 0 to 65535 gives
  // 65536 without wrapping.
  layout.width = std::uint32_t{right} - left + 1;
  const std::uint32_t height = std::uint32_t{bottom} - top + 1;
  // Each plane's line must hold every pixel: width 3 at 8 bits needs 24 bits, so bytesPerLine 2 is
  // refused.
  if (layout.bytesPerLine * 8 < std::size_t{layout.width} * static_cast<unsigned>(layout.bitsPerPixel)) {
    return std::nullopt;
  }
  if (!FitsPictureBound(layout.width, height)) return std::nullopt;

  std::span<const std::uint8_t> data = bytes.subspan(kHeaderSize);
  // This may shorten data, so it has to come before the check on data.size().
  FillPalette(bytes, data, layout);
  const std::size_t lineSize = layout.bytesPerLine * static_cast<unsigned>(layout.planes);
  // Checked before the picture's buffer is allocated: a run yields at most 63 bytes.
  const std::uint64_t decodedSize = std::uint64_t{lineSize} * height;
  // Plain storage yields exactly one byte per stored byte. The product is 64-bit because lineSize
  // times height can pass 32 bits.
  if (decodedSize > std::uint64_t{data.size()} * (runLength ? kLongestRun : 1)) return std::nullopt;

  // This cannot be empty here, because FitsPictureBound already passed for this size.
  std::optional<Picture> picture = BlankPicture(layout.width, height);
  ScanlineReader reader(data, runLength);
  std::vector<std::uint8_t> line(lineSize);
  for (std::uint32_t y = 0; y < height; ++y) {
    if (!reader.Read(line)) return std::nullopt;
    ConvertLine(layout, line.data(), picture->pixels.data() + std::size_t{y} * layout.width);
  }
  return picture;
}

}  // namespace folvane
