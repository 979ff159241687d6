#include "imaging/mng_frame.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "imaging/byte_order.h"

namespace folvane {
namespace {

using Signature = std::array<std::uint8_t, 8>;
constexpr Signature kMngSignature{0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr Signature kJngSignature{0x8B, 'J', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr Signature kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length, type, and the CRC after the data.
constexpr std::size_t kChunkOverhead = 12;
constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;

struct Chunk {
  std::string_view type;
  std::span<const std::uint8_t> data;
  std::span<const std::uint8_t> whole;
};

// The chunks of a file, each checked to lie within the bytes present.
class ChunkReader {
 public:
  explicit ChunkReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<Chunk> Next() {
    if (bytes_.size() - at_ < kChunkOverhead) return std::nullopt;
    const std::uint32_t length = ReadBig32(bytes_.data() + at_);
    if (length > kLongestChunk || length > bytes_.size() - at_ - kChunkOverhead) return std::nullopt;
    Chunk chunk{std::string_view(reinterpret_cast<const char*>(bytes_.data() + at_ + 4), 4),
                bytes_.subspan(at_ + 8, length), bytes_.subspan(at_, length + kChunkOverhead)};
    at_ += length + kChunkOverhead;
    return chunk;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = kMngSignature.size();
};

bool StartsWith(std::span<const std::uint8_t> bytes, const Signature& signature) {
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

void Append(std::vector<std::uint8_t>& stream, std::span<const std::uint8_t> bytes) {
  stream.insert(stream.end(), bytes.begin(), bytes.end());
}

// The chunks from IHDR to IEND, as a PNG file. A PNG has at most one palette, so the
// global one stands in at most once: the frame is never longer than the file and the PNG
// signature, however many empty palettes a crafted file repeats.
std::optional<EmbeddedFrame> EmbeddedPng(ChunkReader& reader, const Chunk& header,
                                         std::span<const std::uint8_t> globalPalette) {
  EmbeddedFrame frame{EmbeddedFrame::Format::Png, {kPngSignature.begin(), kPngSignature.end()}};
  Append(frame.stream, header.whole);
  bool hasPalette = false;
  while (std::optional<Chunk> chunk = reader.Next()) {
    const bool palette = chunk->type == "PLTE";
    if (palette && hasPalette) return std::nullopt;
    hasPalette = hasPalette || palette;
    const bool emptyPalette = palette && chunk->data.empty();
    Append(frame.stream, emptyPalette && !globalPalette.empty() ? globalPalette : chunk->whole);
    if (chunk->type == "IEND") return frame;
  }
  return std::nullopt;
}

// The JDAT chunks of the 8-bit colour data up to IEND, as one JPEG stream. A JSEP chunk
// separates the 8-bit data from the 12-bit data that may follow.
std::optional<EmbeddedFrame> EmbeddedJpeg(ChunkReader& reader) {
  EmbeddedFrame frame{EmbeddedFrame::Format::Jpeg, {}};
  bool separated = false;
  while (std::optional<Chunk> chunk = reader.Next()) {
    if (chunk->type == "JSEP") separated = true;
    if (chunk->type == "JDAT" && !separated) Append(frame.stream, chunk->data);
    if (chunk->type == "IEND") {
      if (frame.stream.empty()) return std::nullopt;
      return frame;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<EmbeddedFrame> FirstFrameOfMng(std::span<const std::uint8_t> bytes) {
  const bool isMng = StartsWith(bytes, kMngSignature);
  if (!isMng && !StartsWith(bytes, kJngSignature)) return std::nullopt;
  ChunkReader reader(bytes);
  std::span<const std::uint8_t> globalPalette;
  while (std::optional<Chunk> chunk = reader.Next()) {
    if (chunk->type == "JHDR") return EmbeddedJpeg(reader);
    if (!isMng) continue;
    if (chunk->type == "IHDR") return EmbeddedPng(reader, *chunk, globalPalette);
    if (chunk->type == "PLTE") globalPalette = chunk->whole;
    if (chunk->type == "MEND") return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace folvane
