/*
 * Tests Win32 picture decoding end to end. Some pictures are fixture files from
 * FOLVANE_PICTURE_FIXTURES. Others the test builds itself: a cursor, EMF and WMF metafiles drawn
 * through GDI, white PNGs in stored deflate blocks, and JPEGs with rewritten frame sizes. Results
 * are checked by sampling the middle of each quadrant or each of 8 x 8 blocks, per channel within
 * a tolerance. The tests cover every type and letter case, and refusal of wrong, broken, cut and
 * oversized bytes. They also cover the sizes chosen for a frame, EXIF orientation, cancellation,
 * and the per-thread decoder.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "imaging/decode_picture.h"

namespace folvane {
namespace {

// Colours are 0xAARRGGBB, the layout a decoded Picture's pixels are compared in.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

std::vector<std::uint8_t> Fixture(const std::string& name) {
  std::ifstream file(std::string(FOLVANE_PICTURE_FIXTURES) + "/" + name, std::ios::binary);
  // EXPECT rather than ASSERT: a missing fixture reads as no bytes, which the decoders refuse, so
  // the check that uses it fails too.
  EXPECT_TRUE(file.is_open()) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  // Every channel, alpha included, must be within tolerance: 0xFFFF0000 against 0xFFE80A00 differs
  // by 0, 23, 10 and 0, which passes at 40.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>(actual >> shift & 0xFF);
    const int e = static_cast<int>(expected >> shift & 0xFF);
    if (std::abs(a - e) > tolerance) return false;
  }
  return true;
}

struct Quadrants {
  std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
};
constexpr Quadrants kPattern{kRed, kGreen, kBlue, kWhite};
constexpr Quadrants kBilevel{kBlack, kWhite, kBlack, kWhite};

// Checks the middle of each quadrant of a picture of the given size.
void ExpectQuadrants(const std::optional<Picture>& picture, std::uint32_t width, std::uint32_t height,
                     const Quadrants& colours, int tolerance = 0) {
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, width);
  ASSERT_EQ(picture->height, height);
  // The pixel count is checked before sampling so that every index below stays in the buffer.
  ASSERT_EQ(picture->pixels.size(), std::size_t{width} * height);
  auto at = [&](std::uint32_t x, std::uint32_t y) { return picture->pixels[std::size_t{y} * width + x]; };
  // Quarter points: for 32 x 32 the samples are (8, 8), (24, 8), (8, 24) and (24, 24), the middle
  // of each 16 x 16 quadrant.
  const std::uint32_t left = width / 4, right = width * 3 / 4, top = height / 4, bottom = height * 3 / 4;
  EXPECT_PRED3(Near, at(left, top), colours.topLeft, tolerance);
  EXPECT_PRED3(Near, at(right, top), colours.topRight, tolerance);
  EXPECT_PRED3(Near, at(left, bottom), colours.bottomLeft, tolerance);
  EXPECT_PRED3(Near, at(right, bottom), colours.bottomRight, tolerance);
}

struct FixtureCase {
  const char* file;
  const char* extension;
  Quadrants colours;
  int tolerance;
};

// Lossless types must match exactly; the JPEG-based ones (jpg, jpeg, jng) get 40 per channel for
// compression error.
const FixtureCase kFixtures[] = {
    {"pattern.bmp", "bmp", kPattern, 0},
    {"pattern.gif", "gif", kPattern, 0},
    {"pattern.jpg", "jpg", kPattern, 40},
    {"pattern.jpg", "jpeg", kPattern, 40},
    {"pattern.png", "png", kPattern, 0},
    {"pattern.mng", "mng", kPattern, 0},
    {"pattern.jng", "jng", kPattern, 40},
    {"pattern.ico", "ico", kPattern, 0},
    {"pattern.tif", "tif", kPattern, 0},
    {"pattern-mapped.tga", "tga", kPattern, 0},
    {"pattern-24.tga", "tga", kPattern, 0},
    {"pattern-32.tga", "tga", kPattern, 0},
    {"pattern-rle.tga", "tga", kPattern, 0},
    {"pattern-rle-top.tga", "tga", kPattern, 0},
    {"pattern-24.pcx", "pcx", kPattern, 0},
    {"pattern-32.pcx", "pcx", kPattern, 0},
    {"pattern-8.pcx", "pcx", kPattern, 0},
    {"bilevel.wbmp", "wbmp", kBilevel, 0},
    {"pattern-progressive.jpg", "jpg", kPattern, 40},
    {"pattern-cmyk.jpg", "jpg", kPattern, 40},
    {"bilevel-grey.jpg", "jpg", kBilevel, 40},
};

TEST(DecodePicture, DecodesEveryTypeMadeByImageMagick) {
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.file);
    ExpectQuadrants(DecodePicture(c.extension, Fixture(c.file)), 32, 32, c.colours, c.tolerance);
  }
}

TEST(DecodePicture, TypesIgnoreLetterCaseButTiffHasNoPreview) {
  ExpectQuadrants(DecodePicture("PNG", Fixture("pattern.png")), 32, 32, kPattern);
  ExpectQuadrants(DecodePicture("JPG", Fixture("pattern.jpg")), 32, 32, kPattern, 40);
  ExpectQuadrants(DecodePicture("Tif", Fixture("pattern.tif")), 32, 32, kPattern);
  ExpectQuadrants(DecodePicture("TGA", Fixture("pattern-rle.tga")), 32, 32, kPattern);
  ExpectQuadrants(DecodePicture("WBMP", Fixture("bilevel.wbmp")), 32, 32, kBilevel);
  // The Tif case above decodes, so letter case is ignored; "tiff" is refused as a type with no
  // preview, whatever its bytes.
  EXPECT_FALSE(DecodePicture("tiff", Fixture("pattern.tif")));
  EXPECT_FALSE(DecodePicture("TIFF", Fixture("pattern.tif")));
  EXPECT_FALSE(DecodePicture("txt", Fixture("pattern.png")));
}

TEST(DecodePicture, EachTypeReadsOnlyItsOwnFormat) {
  EXPECT_FALSE(DecodePicture("png", Fixture("pattern.jpg")));
  EXPECT_FALSE(DecodePicture("bmp", Fixture("pattern.png")));
  // An icon file under "cur" fails because IconOfCursor accepts only directory type 2.
  EXPECT_FALSE(DecodePicture("cur", Fixture("pattern.ico")));
}

// A cursor of 32 x 32 pixels of 32 bits with the pattern, as a cursor editor writes it:
// the bitmap's height counts the colour rows and the mask rows, rows from the bottom.
std::vector<std::uint8_t> PatternCursor() {
  std::vector<std::uint8_t> bytes;
  auto u16 = [&](unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  auto u32 = [&](std::uint32_t value) {
    u16(value & 0xFFFF);
    u16(value >> 16);
  };
  // 40-byte header, 32 x 32 pixels of 4 bytes, and 32 mask rows of one bit per pixel padded to 4
  // bytes: 40 + 4096 + 128 = 4264.
  const std::uint32_t imageSize = 40 + 32 * 32 * 4 + 32 * 4;
  u16(0), u16(2), u16(1);
  bytes.insert(bytes.end(), {32, 32, 0, 0});
  // Hot spot (3, 4); the image starts at 22, after the 6-byte header and one 16-byte entry.
  u16(3), u16(4), u32(imageSize), u32(22);
  // Height 64 counts colour and mask rows; the stored image size is the 4096 colour bytes.
  u32(40), u32(32), u32(64), u16(1), u16(32), u32(0), u32(32 * 32 * 4), u32(0), u32(0), u32(0), u32(0);
  // Rows are written bottom up, so y runs from 31 down and y < 16 is the top half.
  for (int y = 31; y >= 0; --y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t colour = y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
      u32(colour);
    }
  }
  // An all-zero AND mask leaves every pixel visible.
  bytes.insert(bytes.end(), 32 * 4, 0);
  return bytes;
}

TEST(DecodePicture, CursorsMadeByTheTest) {
  ExpectQuadrants(DecodePicture("cur", PatternCursor()), 32, 32, kPattern);
  ExpectQuadrants(DecodePicture("CUR", PatternCursor()), 32, 32, kPattern);
}

// Draws the pattern into a metafile device context of 32 x 32 units.
void DrawPattern(HDC surface) {
  const struct {
    RECT area;
    COLORREF colour;
  } quadrants[] = {{{0, 0, 16, 16}, RGB(255, 0, 0)},
                   {{16, 0, 32, 16}, RGB(0, 255, 0)},
                   {{0, 16, 16, 32}, RGB(0, 0, 255)},
                   {{16, 16, 32, 32}, RGB(255, 255, 255)}};
  // With the null pen no outline is drawn over neighbouring quadrants; the +1 below restores the
  // edges a pen-less rectangle leaves out.
  SelectObject(surface, GetStockObject(NULL_PEN));
  for (const auto& quadrant : quadrants) {
    HBRUSH brush = CreateSolidBrush(quadrant.colour);
    HGDIOBJ previous = SelectObject(surface, brush);
    // Without a pen a rectangle leaves out its right and bottom edges.
    Rectangle(surface, quadrant.area.left, quadrant.area.top, quadrant.area.right + 1, quadrant.area.bottom + 1);
    SelectObject(surface, previous);
    DeleteObject(brush);
  }
}

std::vector<std::uint8_t> PatternEmf() {
  HDC screen = GetDC(nullptr);
  // 32 pixels of the screen in hundredths of a millimetre.
  const LONG width = MulDiv(32, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, HORZRES));
  const LONG height = MulDiv(32, GetDeviceCaps(screen, VERTSIZE) * 100, GetDeviceCaps(screen, VERTRES));
  ReleaseDC(nullptr, screen);
  const RECT frame{0, 0, width, height};
  // The frame is in hundredths of a millimetre; the null reference device means the screen.
  HDC surface = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  DrawPattern(surface);
  HENHMETAFILE metafile = CloseEnhMetaFile(surface);
  // The first call returns the size in bytes and the second fills the buffer.
  std::vector<std::uint8_t> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  return bytes;
}

// A placeable metafile whose bounding box is 32 x 32 units at 96 units per inch.
std::vector<std::uint8_t> PatternWmf() {
  HDC surface = CreateMetaFileW(nullptr);
  SetWindowOrgEx(surface, 0, 0, nullptr);
  SetWindowExtEx(surface, 32, 32, nullptr);
  DrawPattern(surface);
  HMETAFILE metafile = CloseMetaFile(surface);
  std::vector<std::uint8_t> records(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<UINT>(records.size()), records.data());
  DeleteMetaFile(metafile);

  // The placeable key, low word first, then handle 0, bounding box (0, 0)-(32, 32), 96 units per
  // inch and a reserved word pair; the checksum is the XOR of these ten words.
  const std::uint16_t header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 32, 32, 96, 0, 0};
  std::uint16_t checksum = 0;
  for (std::uint16_t word : header) checksum ^= word;
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t word : header)
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
  bytes.insert(bytes.end(), {static_cast<std::uint8_t>(checksum), static_cast<std::uint8_t>(checksum >> 8)});
  bytes.insert(bytes.end(), records.begin(), records.end());
  return bytes;
}

TEST(DecodePicture, MetafilesMadeByTheTestPlayAtTheirHeaderSize) {
  std::optional<Picture> emf = DecodePicture("emf", PatternEmf());
  ASSERT_TRUE(emf.has_value());
  // The frame went through hundredths of a millimetre, so a pixel may be lost.
  EXPECT_NEAR(emf->width, 32, 1);
  EXPECT_NEAR(emf->height, 32, 1);
  ExpectQuadrants(emf, emf->width, emf->height, kPattern);
  ExpectQuadrants(DecodePicture("WMF", PatternWmf()), 32, 32, kPattern);

  // Without the placeable header a metafile has no size: it fills the reference device.
  const std::vector<std::uint8_t> placeable = PatternWmf();
  std::optional<Picture> plain =
      DecodePicture("wmf", std::vector<std::uint8_t>(placeable.begin() + 22, placeable.end()));
  ASSERT_TRUE(plain.has_value());
  // With no size of its own the metafile fills the reference device, which is wider than 32.
  EXPECT_GT(plain->width, 32u);
  ExpectQuadrants(plain, plain->width, plain->height, kPattern);
}

TEST(DecodePicture, BrokenBytesGiveNoPicture) {
  const std::string text = "This is a letter, not a picture, stored under a picture's name.";
  const std::vector<std::uint8_t> notAPicture(text.begin(), text.end());
  for (const char* type :
       {"bmp", "gif", "jpg", "jpeg", "png", "mng", "jng", "ico", "cur", "tif", "tga", "pcx", "wbmp", "wmf", "emf"}) {
    EXPECT_FALSE(DecodePicture(type, notAPicture)) << type;
    EXPECT_FALSE(DecodePicture(type, {})) << type;
  }
  // Cut in half: every size and run in the headers now promises more than is present.
  const std::pair<const char*, std::vector<std::uint8_t>> cut[] = {
      {"png", Fixture("pattern.png")},
      {"mng", Fixture("pattern.mng")},
      {"jng", Fixture("pattern.jng")},
      {"tga", Fixture("pattern-24.tga")},
      {"tga", Fixture("pattern-rle.tga")},
      {"pcx", Fixture("pattern-24.pcx")},
      {"wbmp", Fixture("bilevel.wbmp")},
      {"cur", PatternCursor()},
      {"emf", PatternEmf()},
  };
  for (const auto& [type, bytes] : cut) {
    ASSERT_GT(bytes.size(), 2u);
    // Only the first half of each picture is passed, so its headers promise bytes that are absent.
    EXPECT_FALSE(DecodePicture(type, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2)))
        << type << " of " << bytes.size() << " bytes";
  }
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size, std::uint32_t crc = 0) {
  // Bit-by-bit reflected CRC-32 with polynomial 0xEDB88320; 0u - (crc & 1) is all ones when the
  // low bit is set, so the polynomial is XORed in only then.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void AppendBig32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  bytes.insert(bytes.end(), {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                             static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

void AppendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  AppendBig32(png, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the chunk type and data but not the length before them.
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  AppendBig32(png, Crc32(png.data() + start, png.size() - start));
}

// A valid white PNG of one bit per pixel, its rows in stored (uncompressed) deflate
// blocks, so that the test needs no compressor.
std::vector<std::uint8_t> WhitePng(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  AppendBig32(header, width);
  AppendBig32(header, height);
  // Bit depth 1, colour type 0 (grey), then default compression, filter and no interlace.
  header.insert(header.end(), {1, 0, 0, 0, 0});
  AppendChunk(png, "IHDR", header);

  // One filter byte plus the row's bits rounded up to bytes: width 16 gives 1 + 2 = 3.
  const std::size_t rowSize = 1 + (std::size_t{width} + 7) / 8;
  std::vector<std::uint8_t> raw(rowSize * height, 0xFF);
  for (std::size_t row = 0; row < height; ++row) raw[row * rowSize] = 0;  // no filter
  std::vector<std::uint8_t> zlib;
  zlib.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
  // A zlib header for deflate with a 32K window whose check bits are valid.
  zlib.push_back(0x78);
  zlib.push_back(0x01);
  for (std::size_t at = 0; at < raw.size();) {
    // A stored block holds at most 65535 bytes; its header is the final flag byte, then LEN and
    // its complement NLEN, each little-endian.
    const std::size_t block = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + block == raw.size();
    for (std::size_t byte : {std::size_t{last}, block, block >> 8, ~block, ~block >> 8}) {
      zlib.push_back(static_cast<std::uint8_t>(byte));
    }
    zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + block);
    at += block;
  }
  // Adler-32 of the uncompressed rows, appended big-endian after the last block.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  AppendBig32(zlib, b << 16 | a);
  AppendChunk(png, "IDAT", zlib);
  AppendChunk(png, "IEND", {});
  return png;
}

TEST(DecodePicture, TheSizeBoundRefusesBombs) {
  // About 100 bytes that declare 100,000 x 100,000 pixels.
  std::vector<std::uint8_t> bomb = WhitePng(16, 1);
  // Width and height are IHDR bytes 16 to 23, after the 8-byte signature and the chunk's length
  // and type; 0x000186A0 is 100000.
  bomb[16] = 0, bomb[17] = 0x01, bomb[18] = 0x86, bomb[19] = 0xA0;
  bomb[20] = 0, bomb[21] = 0x01, bomb[22] = 0x86, bomb[23] = 0xA0;
  // The CRC covers 17 bytes from offset 12, the type and 13 data bytes, and is stored at bytes 29
  // to 32.
  const std::uint32_t crc = Crc32(bomb.data() + 12, 17);
  bomb[29] = static_cast<std::uint8_t>(crc >> 24), bomb[30] = static_cast<std::uint8_t>(crc >> 16);
  bomb[31] = static_cast<std::uint8_t>(crc >> 8), bomb[32] = static_cast<std::uint8_t>(crc);
  EXPECT_LT(bomb.size(), 120u);
  EXPECT_FALSE(DecodePicture("png", bomb));

  // Either side of the bound, 8192 x 8192 pixels, with pixels the codec can decode.
  ExpectQuadrants(DecodePicture("png", WhitePng(8192, 8192)), 8192, 8192, {kWhite, kWhite, kWhite, kWhite});
  EXPECT_FALSE(DecodePicture("png", WhitePng(8193, 8192)));

  std::vector<std::uint8_t> hugeEmf = PatternEmf();
  const LONG huge = 100000000;  // a kilometre, in hundredths of a millimetre
  // The EMF header's frame rectangle has its right and bottom at bytes 32 and 36, after the record
  // type, size and bounds.
  std::memcpy(hugeEmf.data() + 32, &huge, sizeof huge);
  std::memcpy(hugeEmf.data() + 36, &huge, sizeof huge);
  EXPECT_FALSE(DecodePicture("emf", hugeEmf));
}

// The colour of block (column, row) of blocks.jpg, as make_picture_fixtures.sh paints it.
std::uint32_t BlockColour(std::uint32_t column, std::uint32_t row) {
  // Example: block (1, 2) has an odd sum, so blue 32, red 48, green 80: 0xFF305020.
  const std::uint32_t blue = (column + row) % 2 ? 32 : 224;
  return 0xFF000000u | (32 * column + 16) << 16 | (32 * row + 16) << 8 | blue;
}

// Checks the middle of each of the 8 x 8 blocks of a decoded blocks.jpg of side side.
void ExpectBlocks(const std::optional<Picture>& picture, std::uint32_t side) {
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, side);
  ASSERT_EQ(picture->height, side);
  // The picture is 8 blocks a side; each sample is taken at the middle of its block.
  const std::uint32_t block = side / 8;
  for (std::uint32_t row = 0; row < 8; ++row) {
    for (std::uint32_t column = 0; column < 8; ++column) {
      const std::uint32_t x = column * block + block / 2, y = row * block + block / 2;
      EXPECT_PRED3(Near, picture->pixels[std::size_t{y} * side + x], BlockColour(column, row), 12)
          << "block " << column << ", " << row;
    }
  }
}

TEST(DecodePictureForFrame, JpegIsScaledToTheSmallestSizeThatCoversTheFrame) {
  const std::vector<std::uint8_t> blocks = Fixture("blocks.jpg");
  const struct {
    int frameWidth, frameHeight;
    std::uint32_t side;
  } cases[] = {
      {64, 64, 64},     // 1/8
      {65, 64, 128},    // 1/4
      {128, 100, 128},  // 1/4
      {256, 256, 256},  // 1/2
      {300, 300, 512},  // 256 at 1/2 is too small
      {600, 600, 512},  // never larger than the picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameWidth << " x " << c.frameHeight);
    ExpectBlocks(DecodePictureForFrame("jpg", blocks, c.frameWidth, c.frameHeight), c.side);
  }
  ExpectBlocks(DecodePicture("jpg", blocks), 512);
  ExpectQuadrants(DecodePictureForFrame("JPEG", Fixture("pattern-progressive.jpg"), 16, 16), 16, 16, kPattern, 40);
  ExpectQuadrants(DecodePictureForFrame("jpg", Fixture("pattern-cmyk.jpg"), 8, 8), 8, 8, kPattern, 40);
}

TEST(DecodePictureForFrame, WicTypesShrinkByAWholeNumberOwnDecodersGiveTheWholePicture) {
  for (const char* type : {"png", "bmp", "gif", "tif"}) {
    SCOPED_TRACE(type);
    const std::vector<std::uint8_t> blocks = Fixture(std::string("blocks.") + type);
    ExpectBlocks(DecodePictureForFrame(type, blocks, 64, 64), 64);
    ExpectBlocks(DecodePictureForFrame(type, blocks, 128, 100), 128);
    ExpectBlocks(DecodePictureForFrame(type, blocks, 300, 300), 512);
    const std::optional<Picture> shrunk = DecodePictureForFrame(type, blocks, 100, 100);
    ASSERT_TRUE(shrunk.has_value());
    // The largest whole divisor that still covers 100 is 5: 512 / 5 rounds up to 103, while 512 /
    // 6 gives 86.
    EXPECT_EQ(shrunk->width, 103u);  // 512 / 5, rounded up
    EXPECT_EQ(shrunk->height, 103u);
  }
  ExpectQuadrants(DecodePictureForFrame("png", Fixture("pattern.png"), 8, 8), 8, 8, kPattern);
  ExpectQuadrants(DecodePictureForFrame("jng", Fixture("pattern.jng"), 16, 16), 16, 16, kPattern, 40);
  // The own decoders ignore the frame, so a frame of 8 still gives the whole 32 x 32.
  ExpectQuadrants(DecodePictureForFrame("tga", Fixture("pattern-rle.tga"), 8, 8), 32, 32, kPattern);
  ExpectQuadrants(DecodePictureForFrame("pcx", Fixture("pattern-24.pcx"), 8, 8), 32, 32, kPattern);
  EXPECT_FALSE(DecodePictureForFrame("tiff", Fixture("pattern.tif"), 8, 8));
}

TEST(DecodePictureForFrame, ExifOrientationTurnsThePhotoUpright) {
  // Stored 48 x 32 as red, green over blue, white; orientation 6 turns it clockwise.
  const std::vector<std::uint8_t> photo = Fixture("wide-orientation-6.jpg");
  // Turning clockwise moves the stored bottom-left blue to the top left and the stored top-left
  // red to the top right.
  const Quadrants upright{kBlue, kRed, kWhite, kGreen};
  ExpectQuadrants(DecodePicture("jpg", photo), 32, 48, upright, 40);
  // The frame is covered by the turned picture: 16 x 24 upright is the stored half size.
  ExpectQuadrants(DecodePictureForFrame("jpg", photo, 16, 24), 16, 24, upright, 40);
  // The upright half size, 16 x 24, does not cover a 24-wide frame, so the whole 32 x 48 comes
  // out.
  ExpectQuadrants(DecodePictureForFrame("jpg", photo, 24, 16), 32, 48, upright, 40);
  ExpectQuadrants(DecodePicture("jpg", Fixture("wide.jpg")), 48, 32, kPattern, 40);
}

// The offset of the frame header's height in a JPEG made by ImageMagick.
std::size_t FrameHeightOffset(const std::vector<std::uint8_t>& jpeg) {
  // Walks the marker segments after the 2-byte start marker; each length counts itself, and the
  // walk stops at a baseline or progressive frame header.
  std::size_t at = 2;
  while (at + 4 < jpeg.size() && jpeg[at + 1] != 0xC0 && jpeg[at + 1] != 0xC2) {
    at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  }
  EXPECT_LT(at + 9, jpeg.size());
  // Past the marker (2 bytes), length (2) and precision (1) comes the 16-bit height, then the
  // width.
  return at + 5;
}

std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> jpeg, unsigned width, unsigned height) {
  const std::size_t at = FrameHeightOffset(jpeg);
  // Both sizes are big-endian, height before width.
  jpeg[at] = static_cast<std::uint8_t>(height >> 8), jpeg[at + 1] = static_cast<std::uint8_t>(height);
  jpeg[at + 2] = static_cast<std::uint8_t>(width >> 8), jpeg[at + 3] = static_cast<std::uint8_t>(width);
  return jpeg;
}

TEST(DecodePictureForFrame, TheBoundHoldsForTheFullSizeNotTheScaledOne) {
  const std::vector<std::uint8_t> pattern = Fixture("pattern.jpg");
  // 20000 x 20000 would be 2500 x 2500 at 1/8, but the picture is beyond the bound.
  EXPECT_FALSE(DecodePictureForFrame("jpg", WithSize(pattern, 20000, 20000), 300, 300));
  EXPECT_FALSE(DecodePictureForFrame("jpg", WithSize(pattern, 8193, 8192), 300, 300));
  EXPECT_FALSE(DecodePicture("jpg", WithSize(pattern, 20000, 20000)));
  // At the bound the scan, far too short, is read through: what it held, then grey.
  const std::optional<Picture> atBound = DecodePictureForFrame("jpg", WithSize(pattern, 8192, 8192), 300, 300);
  ASSERT_TRUE(atBound.has_value());
  // 8192 at 1/8 is 1024, the smallest scale covering 300.
  EXPECT_EQ(atBound->width, 1024u);
  EXPECT_EQ(atBound->height, 1024u);
}

TEST(DecodePictureForFrame, CutOrDamagedJpegsGiveWhatWasDecodedOrNothing) {
  const std::vector<std::uint8_t> blocks = Fixture("blocks.jpg");
  // Cuts every 97 bytes; any picture that does come back must have the full covering size.
  for (std::size_t size = 0; size < blocks.size(); size += 97) {
    const std::vector<std::uint8_t> cut(blocks.begin(), blocks.begin() + size);
    const std::optional<Picture> picture = DecodePictureForFrame("jpg", cut, 64, 64);
    if (picture) {
      EXPECT_EQ(picture->width, 64u) << size;
      EXPECT_EQ(picture->pixels.size(), 64u * 64u) << size;
    }
  }
  // A baseline file cut at three quarters still holds its top rows.
  const std::vector<std::uint8_t> cut(blocks.begin(), blocks.begin() + blocks.size() * 3 / 4);
  const std::optional<Picture> partial = DecodePictureForFrame("jpg", cut, 64, 64);
  ASSERT_TRUE(partial.has_value());
  // At 64 x 64 each block is 8 pixels, so (4, 4) lies in block (0, 0) and (60, 4) in block (7, 0).
  EXPECT_PRED3(Near, partial->pixels[4 * 64 + 4], BlockColour(0, 0), 12);
  EXPECT_PRED3(Near, partial->pixels[4 * 64 + 60], BlockColour(7, 0), 12);

  // Scan bytes overwritten with markers and noise: libjpeg reads through or gives up.
  for (std::uint8_t noise : {0x00, 0xFF, 0xD9, 0xC4}) {
    std::vector<std::uint8_t> damaged = blocks;
    // Every 13th byte from a third of the way in is overwritten, so the damage falls in the scan
    // data.
    for (std::size_t at = blocks.size() / 3; at < blocks.size(); at += 13) damaged[at] = noise;
    const std::optional<Picture> picture = DecodePictureForFrame("jpg", damaged, 300, 300);
    if (picture) {
      EXPECT_EQ(picture->pixels.size(), 512u * 512u) << int{noise};
    }
  }
}

TEST(DecodePictureForFrame, ACancelledDecodeGivesNothing) {
  const std::vector<std::uint8_t> blocks = Fixture("blocks.jpg");
  // The flag is set before the call, so both a baseline and a progressive JPEG give nothing.
  std::atomic<bool> cancelled{true};
  EXPECT_FALSE(DecodePictureForFrame("jpg", blocks, 64, 64, &cancelled));
  EXPECT_FALSE(DecodePictureForFrame("jpg", Fixture("pattern-progressive.jpg"), 32, 32, &cancelled));
  cancelled = false;
  ExpectBlocks(DecodePictureForFrame("jpg", blocks, 64, 64, &cancelled), 64);
}

// The preview's decoder of one thread decodes picture after picture with the one session
// it made, every type as DecodePictureForFrame does; also on a thread that another caller
// put into the multithreaded apartment, which it keeps.
TEST(FrameDecoderForThisThread, ServesEveryDecodeOfItsThread) {
  const std::vector<std::uint8_t> png = Fixture("pattern.png");
  const std::vector<std::uint8_t> blocks = Fixture("blocks.bmp");
  const std::vector<std::uint8_t> jpeg = Fixture("pattern-progressive.jpg");
  auto decodeOnThisThread = [&] {
    // A false flag: these decodes are never cancelled.
    const std::atomic<bool> wanted{false};
    FrameDecoder decode = MakeFrameDecoderForThisThread();
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      ExpectQuadrants(decode("png", png, 8, 8, wanted), 8, 8, kPattern);
      ExpectBlocks(decode("BMP", blocks, 64, 64, wanted), 64);
      ExpectQuadrants(decode("jpg", jpeg, 16, 16, wanted), 16, 16, kPattern, 40);
      // PCX bytes under "png" are refused by WIC's PNG decoder.
      EXPECT_FALSE(decode("png", Fixture("pattern-24.pcx"), 8, 8, wanted));
      EXPECT_FALSE(decode("tiff", Fixture("pattern.tif"), 8, 8, wanted));
    }
    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(decode("jpg", jpeg, 16, 16, cancelled));
  };
  // A fresh thread with no COM state of its own.
  std::thread([&] { decodeOnThisThread(); }).join();
  std::thread([&] {
    // The thread is put into the multithreaded apartment before the decoder is made, as another
    // caller would do.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    decodeOnThisThread();
    // The decoder left the thread's own apartment as it was.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
  }).join();
}

}  // namespace
}  // namespace folvane
