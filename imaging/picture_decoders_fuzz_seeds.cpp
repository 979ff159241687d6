// Writes the seed corpus of picture_decoders_fuzz into the folder given: small pictures
// of each type our own decoders read, in their different depths and encodings.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each value keeps only its low eight bits.
void Add(Bytes& bytes, std::initializer_list<unsigned> values) {
  for (unsigned value : values) bytes.push_back(static_cast<std::uint8_t>(value));
}
void AddLe16(Bytes& bytes, unsigned value) { Add(bytes, {value & 0xFF, value >> 8 & 0xFF}); }
// The low half goes first, matching little-endian order.
void AddLe32(Bytes& bytes, std::uint32_t value) {
  AddLe16(bytes, value & 0xFFFF);
  AddLe16(bytes, value >> 16);
}
void AddBe32(Bytes& bytes, std::uint32_t value) {
  Add(bytes, {value >> 24, value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF});
}

// Builds an 18-byte TGA header for a 3 × 2 picture. It has id length 0 and a colour map only when
// mapLength is set, with 24-bit entries from index 0. The origin is zero, then come the bits and
// the descriptor, and the body follows with no image id.
Bytes Tga(unsigned type, unsigned bits, unsigned descriptor, unsigned mapLength, const Bytes& body) {
  Bytes bytes;
  Add(bytes, {0, mapLength ? 1u : 0u, type});
  AddLe16(bytes, 0);
  AddLe16(bytes, mapLength);
  Add(bytes, {mapLength ? 24u : 0u});
  AddLe16(bytes, 0);
  AddLe16(bytes, 0);
  AddLe16(bytes, 3);
  AddLe16(bytes, 2);
  Add(bytes, {bits, descriptor});
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// Builds a PCX header for a 3 × 2 picture with window 0, 0 to 2, 1, always run-length encoded.
// Header palette byte i is i × 5, at most 235, and the header is zero-padded to 128 bytes.
Bytes Pcx(unsigned bits, unsigned planes, unsigned bytesPerLine, const Bytes& body) {
  Bytes bytes;
  Add(bytes, {0x0A, 5, 1, bits});
  for (unsigned value : {0u, 0u, 2u, 1u, 72u, 72u}) AddLe16(bytes, value);
  for (unsigned i = 0; i < 48; ++i) Add(bytes, {i * 5});
  Add(bytes, {0, planes});
  AddLe16(bytes, bytesPerLine);
  AddLe16(bytes, 1);
  bytes.resize(128, 0);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// Builds a chunk in PNG layout: the big-endian data length, four type letters, the data, then zero
// where the CRC goes.
Bytes Chunk(const char* type, const Bytes& data) {
  Bytes bytes;
  AddBe32(bytes, static_cast<std::uint32_t>(data.size()));
  for (int i = 0; i < 4; ++i) Add(bytes, {static_cast<unsigned char>(type[i])});
  bytes.insert(bytes.end(), data.begin(), data.end());
  AddBe32(bytes, 0);
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// Builds a CUR file with one 2 × 2 entry and hotspot 1, 1. The 6-byte header and 16-byte entry
// place the image at offset 22. The image is a 40-byte bitmap header with height 4 (colour rows
// plus mask rows) and 32 bits per pixel. Four 4-byte pixels and 8 bytes of mask follow, 64 bytes
// as the entry states.
Bytes Cursor() {
  Bytes bytes;
  for (unsigned value : {0u, 2u, 1u}) AddLe16(bytes, value);
  Add(bytes, {2, 2, 0, 0});
  AddLe16(bytes, 1);
  AddLe16(bytes, 1);
  AddLe32(bytes, 40 + 16 + 8);
  AddLe32(bytes, 22);
  for (std::uint32_t value : {40u, 2u, 4u}) AddLe32(bytes, value);
  AddLe16(bytes, 1);
  AddLe16(bytes, 32);
  bytes.resize(22 + 40, 0);
  Add(bytes, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255});
  bytes.resize(bytes.size() + 8, 0);
  return bytes;
}

// An MNG whose embedded PNG repeats empty palettes: once a frame many times the file's
// size. Kept in the corpus so that every run tries it again.
constexpr const char kRepeatedPalettesMng[] =
    "ik1ORw0KGgoAAAADUExURQECAwAAAAAAAAANSUhEUgEBAQEBAQEBAQEAAQEAAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAAAAA"
    "AAAAAFBMVEUAAAAAAAAAAFBMVEVEAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAChoKAAAAA1BMVEUBAgMA"
    "AAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEVEAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUA"
    "AAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEVEAAAAAAAAAFBMVEUA"
    "AAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAAAAAAAAAAFBMVEUAChoKAAAAA1BMVEUBAgMAAAAAAAAADUlIRFIBAQEBAQEBAQEB"
    "AAEBAAAAAAAAAACKTU5HDQoaCgAAAA1JSERSAQEBAQEBAQEBAQEBAQAAAAAAAAAAUExURVQBAgAAAAAAAAAASUVORAAAAAAA"
    "SUVORAAAAAAAAABQTFRFAAAAAAAAAABQTFRFAAAAAAAAAABQTFRFAAAAIA==";

Bytes FromBase64(const char* text) {
  Bytes bytes;
  std::uint32_t bits = 0;
  int count = 0;
  // Stops at padding or at the end. bits grows past 32 and loses its top, but only the lowest
  // count plus 6 bits are still pending, so every byte comes out whole.
  for (; *text && *text != '='; ++text) {
    static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    bits = bits << 6 | static_cast<std::uint32_t>(kDigits.find(*text));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> count & 0xFF));
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const Bytes mngSignature{0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const Bytes jngSignature{0x8B, 'J', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Four 24-bit entries shared by both mapped TGA seeds.
  const Bytes map{0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  // Each body fits its 3 × 2 header exactly. For example, pcx-24 has lines of 4 bytes times 3
  // planes, 24 bytes for two rows, given as six runs of four. pcx-2 masks 0xE4 so the byte stays
  // below the run flag.
  const std::pair<const char*, Bytes> seeds[] = {
      {"tga-24", Tga(2, 24, 0, 0, Bytes(18, 0x40))},
      {"tga-32-top", Tga(2, 32, 0x28, 0, Bytes(24, 0x80))},
      {"tga-16-right", Tga(2, 16, 0x10, 0, Bytes(12, 0x1F))},
      {"tga-mapped", Tga(1, 8, 0x20, 4, Join({map, {0, 1, 2, 3, 0, 1}}))},
      {"tga-grey-rle", Tga(11, 8, 0, 0, {0x82, 0x10, 0x02, 1, 2, 3})},
      {"tga-24-rle", Tga(10, 24, 0x20, 0, {0x85, 0, 0, 255})},
      {"tga-mapped-rle", Tga(9, 8, 0x20, 4, Join({map, {0x02, 0, 1, 2, 0x82, 3}}))},
      {"pcx-24", Pcx(8, 3, 4, {0xC4, 255, 0xC4, 0, 0xC4, 0x10, 0xC4, 0x20, 0xC4, 1, 0xC4, 2})},
      {"pcx-32", Pcx(8, 4, 3, {0xC6, 1, 0xC6, 2, 0xC6, 3, 0xC6, 4})},
      {"pcx-8-palette", Join({Pcx(8, 1, 4, {0xC3, 7, 1, 2, 3, 4, 5}), {0x0C}, Bytes(768, 0x33)})},
      {"pcx-4", Pcx(4, 1, 2, {0x12, 0x30, 0x45, 0x60})},
      {"pcx-1-planes", Pcx(1, 4, 2, {0xC8, 0xA0, 0xC8, 0x50})},
      {"pcx-2", Pcx(2, 1, 2, {0x1B, 0, 0xE4 & 0x3F, 0})},
      {"wbmp", {0, 0, 3, 2, 0xA0, 0x40}},
      {"wbmp-wide", Join({{0, 0, 0x81, 0x00, 1}, Bytes(16, 0x55)})},
      {"cur", Cursor()},
      {"mng", Join({mngSignature, Chunk("MHDR", Bytes(28, 0)), Chunk("PLTE", {1, 2, 3}), Chunk("IHDR", Bytes(13, 1)),
                    Chunk("PLTE", {}), Chunk("IDAT", {1, 2}), Chunk("IEND", {}), Chunk("MEND", {})})},
      {"mng-jng", Join({mngSignature, Chunk("MHDR", Bytes(28, 0)), Chunk("JHDR", Bytes(16, 1)),
                        Chunk("JDAT", {0xFF, 0xD8}), Chunk("IEND", {}), Chunk("MEND", {})})},
      {"jng", Join({jngSignature, Chunk("JHDR", Bytes(16, 1)), Chunk("JDAT", {0xFF, 0xD8, 0xFF}), Chunk("IDAT", {1}),
                    Chunk("JSEP", {}), Chunk("JDAT", {2}), Chunk("IEND", {})})},
      {"mng-repeated-palettes", FromBase64(kRepeatedPalettesMng)},
  };
  // Writes one file per seed, named after it; a failed open or write ends with status 1.
  for (const auto& [name, bytes] : seeds) {
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) return 1;
  }
  return 0;
}
