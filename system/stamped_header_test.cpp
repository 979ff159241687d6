/*
 * Tests the stamped header: its 260-byte encoding, the class of each kind of header against one
 * local stamp, and reading from in-memory files, including one whose read fails. Header builds the
 * bytes without EncodeStampedHeader, so the classify cases do not depend on the encoder.
 */
#include "system/stamped_header.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_files.h"

namespace folvane {
namespace {

OwnerStamp Local() { return StampOfSerial("WINEHDISK"); }

std::string Header(std::string_view magic, const OwnerStamp& stamp) {
  std::string out(magic);
  out.append(stamp.begin(), stamp.end());
  return out;
}

TEST(StampedHeader, EncodesMagicThenTheWholeStamp) {
  std::string header = EncodeStampedHeader("ADR_", Local());
  ASSERT_EQ(header.size(), 260u);
  // 4 bytes of magic plus the 9-byte serial text. The other 247 = 256 − 9 stamp bytes are zero.
  EXPECT_EQ(header.substr(0, 13), "ADR_WINEHDISK");
  EXPECT_EQ(header.substr(13), std::string(247, '\0'));
}

TEST(StampedHeader, ClassifiesEveryKindOfHeader) {
  OwnerStamp foreign = StampOfSerial("OTHERDISK");
  // Equal to the serial's text, but a byte after its end is set: the whole block counts.
  OwnerStamp tail = Local();
  // Byte 200 lies past the serial text but inside the 256-byte stamp.
  tail[200] = 'x';
  struct Case {
    const char* what;
    std::string bytes;
    StampedHeader expected;
  };
  const Case cases[] = {
      {"empty", "", StampedHeader::Short},
      {"one byte short", Header("EVE_", Local()).substr(0, 259), StampedHeader::Short},
      {"local", Header("EVE_", Local()), StampedHeader::LocalStamp},
      {"local, records follow", Header("EVE_", Local()) + "records", StampedHeader::LocalStamp},
      {"exported", Header("EVE_", kZeroStamp), StampedHeader::ZeroStamp},
      {"foreign", Header("EVE_", foreign), StampedHeader::ForeignStamp},
      {"foreign tail", Header("EVE_", tail), StampedHeader::ForeignStamp},
      {"other magic", Header("ADR_", Local()), StampedHeader::WrongMagic},
      {"magic case", Header("eve_", Local()), StampedHeader::WrongMagic},
  };
  for (const Case& c : cases) {
    // Every case uses the same single local stamp, so none can be UnsettledStamp.
    EXPECT_EQ(ClassifyStampedHeader(c.bytes, "EVE_", Local()), c.expected) << c.what;
  }
}

TEST(StampedHeader, ReadsTheHeaderOfAFile) {
  MemoryFiles files;
  files.files["Data/Events.dat"] = Header("EVE_", Local()) + "rest";
  files.files["Data/Short"] = "EVE_";
  files.files["Data/Unreadable"] = Header("EVE_", Local());
  // Read fails for this path; ReadHeader then returns an empty header, which is Short.
  files.failRead = {"Data/Unreadable"};
  auto classify = [&](const std::string& path) {
    auto opened = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
    return ReadStampedHeader(*opened.value(), "EVE_", Local());
  };
  EXPECT_EQ(classify("Data/Events.dat"), StampedHeader::LocalStamp);
  EXPECT_EQ(classify("Data/Short"), StampedHeader::Short);
  EXPECT_EQ(classify("Data/Unreadable"), StampedHeader::Short);
}

}  // namespace
}  // namespace folvane
