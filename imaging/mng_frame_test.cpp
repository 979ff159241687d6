/*
 * Tests FirstFrameOfMng on files joined from chunks built here: the first embedded PNG handed on
 * as a PNG file, the global palette filling an empty one, refusal of a repeated palette, JNG
 * colour data joined into one JPEG stream, and refusal of damaged or foreign files. Expected
 * streams are rebuilt from the same chunk vectors, so a match shows that chunks pass through byte
 * for byte, CRC included.
 */
#include "imaging/mng_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "imaging/decoder_test_bytes.h"

namespace folvane {
namespace {

// The same signatures the reader uses, kept as vectors so that Join can take them.
const std::vector<std::uint8_t> kMngSignature{0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const std::vector<std::uint8_t> kJngSignature{0x8B, 'J', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const std::vector<std::uint8_t> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// One chunk with a made-up CRC: the frame is handed on as it is stored, so the CRC
// travels with it and its own decoder checks it.
std::vector<std::uint8_t> Chunk(const std::string& type, const std::vector<std::uint8_t>& data) {
  TestBytes bytes;
  // A chunk's length counts only its data, not the length, the type or the CRC, so Chunk("IEND",
  // {}) is 12 bytes.
  bytes.Be32(static_cast<std::uint32_t>(data.size()));
  for (char c : type) bytes.U8({static_cast<unsigned char>(c)});
  return bytes.Append(data).Be32(0xC0FFEE00u).Bytes();
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  TestBytes bytes;
  for (const std::vector<std::uint8_t>& part : parts) bytes.Append(part);
  return bytes.Bytes();
}

// The frame reader never parses IHDR's contents; only its type and length matter.
const std::vector<std::uint8_t> kHeader = Chunk("IHDR", std::vector<std::uint8_t>(13, 1));
const std::vector<std::uint8_t> kData = Chunk("IDAT", {1, 2, 3});
const std::vector<std::uint8_t> kEnd = Chunk("IEND", {});

TEST(MngFrame, FirstEmbeddedPngBecomesAPngFile) {
  // MHDR and TERM before the first PNG, and the second PNG and MEND after it, must all be left out
  // of the stream.
  const std::vector<std::uint8_t> mng =
      Join({kMngSignature, Chunk("MHDR", std::vector<std::uint8_t>(28)), Chunk("TERM", {0}), kHeader, kData, kEnd,
            Chunk("IHDR", std::vector<std::uint8_t>(13, 2)), kData, kEnd, Chunk("MEND", {})});
  std::optional<EmbeddedFrame> frame = FirstFrameOfMng(mng);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->format, EmbeddedFrame::Format::Png);
  EXPECT_EQ(frame->stream, Join({kPngSignature, kHeader, kData, kEnd}));
}

TEST(MngFrame, EmptyPaletteTakesTheGlobalOne) {
  const std::vector<std::uint8_t> global = Chunk("PLTE", {255, 0, 0, 0, 255, 0});
  // The global PLTE is kept as a whole chunk, length, type and CRC, so in the expected stream it
  // takes the place of the empty PLTE.
  const std::vector<std::uint8_t> mng = Join({kMngSignature, Chunk("MHDR", std::vector<std::uint8_t>(28)), global,
                                              kHeader, Chunk("PLTE", {}), kData, kEnd, Chunk("MEND", {})});
  std::optional<EmbeddedFrame> frame = FirstFrameOfMng(mng);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->stream, Join({kPngSignature, kHeader, global, kData, kEnd}));
}

// Each empty palette would otherwise grow into the global one: a small file could ask
// for a frame many times its size.
TEST(MngFrame, SecondPaletteOfTheEmbeddedPngIsNoPng) {
  // 768 bytes are 256 entries of three, so each substituted copy would be a 780-byte chunk.
  const std::vector<std::uint8_t> global = Chunk("PLTE", std::vector<std::uint8_t>(768, 7));
  const std::vector<std::uint8_t> start = Join({kMngSignature, Chunk("MHDR", std::vector<std::uint8_t>(28)), global});
  // A repeat is refused whether it is empty or not, once the embedded PNG already has its palette.
  for (const std::vector<std::uint8_t>& second : {Chunk("PLTE", {}), Chunk("PLTE", {1, 2, 3})}) {
    const std::vector<std::uint8_t> mng =
        Join({start, kHeader, Chunk("PLTE", {}), kData, second, second, kEnd, Chunk("MEND", {})});
    EXPECT_FALSE(FirstFrameOfMng(mng).has_value());
  }
  const std::vector<std::uint8_t> onePalette =
      Join({start, kHeader, Chunk("PLTE", {}), kData, kEnd, Chunk("MEND", {})});
  std::optional<EmbeddedFrame> frame = FirstFrameOfMng(onePalette);
  ASSERT_TRUE(frame.has_value());
  // With the one palette substituted, the frame drops MHDR, the empty palette and MEND, so it
  // stays within the file plus a PNG signature.
  EXPECT_LE(frame->stream.size(), onePalette.size() + kPngSignature.size());
}

TEST(MngFrame, JngColourDataBecomesOneJpegStream) {
  const std::vector<std::uint8_t> jhdr = Chunk("JHDR", std::vector<std::uint8_t>(16, 1));
  // IDAT is skipped, and the JDAT after JSEP is dropped, so only the data of the first two JDAT
  // chunks remains, without their chunk headers.
  const std::vector<std::uint8_t> jng =
      Join({kJngSignature, jhdr, Chunk("JDAT", {0xFF, 0xD8, 1}), Chunk("IDAT", {9, 9}), Chunk("JDAT", {2, 0xFF, 0xD9}),
            Chunk("JSEP", {}), Chunk("JDAT", {7, 7}), kEnd});
  std::optional<EmbeddedFrame> frame = FirstFrameOfMng(jng);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->format, EmbeddedFrame::Format::Jpeg);
  EXPECT_EQ(frame->stream, (std::vector<std::uint8_t>{0xFF, 0xD8, 1, 2, 0xFF, 0xD9}));

  // Inside an MNG, a JHDR also yields a JPEG stream.
  const std::vector<std::uint8_t> mngWithJng =
      Join({kMngSignature, Chunk("MHDR", std::vector<std::uint8_t>(28)), jhdr, Chunk("JDAT", {0xFF, 0xD8}), kEnd});
  frame = FirstFrameOfMng(mngWithJng);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->stream, (std::vector<std::uint8_t>{0xFF, 0xD8}));
}

TEST(MngFrame, RefusesDamagedFiles) {
  const std::vector<std::uint8_t> good = Join({kMngSignature, kHeader, kData, kEnd});
  ASSERT_TRUE(FirstFrameOfMng(good).has_value());
  // Every cut that Truncations returns must yield nothing.
  for (const std::vector<std::uint8_t>& cut : Truncations(good)) EXPECT_FALSE(FirstFrameOfMng(cut)) << cut.size();

  std::vector<std::uint8_t> longChunk = good;
  // The low byte of IHDR's length goes from 13 to 200, more than the 52 bytes that follow the
  // signature.
  longChunk[kMngSignature.size() + 3] = 200;  // IHDR claims more bytes than follow
  std::vector<std::uint8_t> hugeChunk = good;
  // The top byte makes the length 0xFF00000D, above kLongestChunk.
  hugeChunk[kMngSignature.size()] = 0xFF;  // a length above 2^31
  const std::vector<std::uint8_t> cases[] = {
      longChunk,
      hugeChunk,
      Join({kPngSignature, kHeader, kData, kEnd}),                                // a plain PNG
      Join({kJngSignature, kHeader, kData, kEnd}),                                // PNG chunks in a JNG
      Join({kMngSignature, Chunk("MEND", {}), kHeader, kData, kEnd}),             // nothing before the end
      Join({kJngSignature, Chunk("JHDR", std::vector<std::uint8_t>(16)), kEnd}),  // no colour data
  };
  // In the JNG with PNG chunks, IHDR is passed over because only JHDR starts a frame there, and
  // the file ends without one.
  for (const std::vector<std::uint8_t>& bytes : cases) EXPECT_FALSE(FirstFrameOfMng(bytes));
}

}  // namespace
}  // namespace folvane
