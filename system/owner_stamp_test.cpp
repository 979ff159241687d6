#include "system/owner_stamp.h"

#include <gtest/gtest.h>

#include <string>

#include "system/posix/native_disk_serial.h"

namespace folvane {
namespace {

std::string TextOf(const OwnerStamp& stamp) { return std::string(stamp.begin(), stamp.end()); }

TEST(OwnerStamp, HoldsTheSerialThenZerosUpToByte255) {
  struct Case {
    std::string serial;
    std::string expectedText;  // the bytes before the zero fill
  };
  const std::string longest(255, 'S');
  const Case cases[] = {
      {"", ""},
      {"WINEHDISK", "WINEHDISK"},
      {"  S3R1AL  ", "  S3R1AL  "},  // blanks count: stamps are compared byte for byte
      {"\xCE\xF7\xB2\xBF", "\xCE\xF7\xB2\xBF"},
      {std::string("AB\0CD", 5), "AB"},  // the text ends at its first zero byte
      {longest, longest},
      {longest + "X", longest},  // 256 bytes or more keep the first 255
      {std::string(1000, 'S') + "tail", longest},
  };
  for (const Case& c : cases) {
    const OwnerStamp stamp = StampOfSerial(c.serial);
    std::string expected = c.expectedText;
    expected.resize(kOwnerStampSize, '\0');
    EXPECT_EQ(TextOf(stamp), expected) << c.serial.size();
    EXPECT_EQ(stamp[kOwnerStampSize - 1], 0);
  }
}

TEST(OwnerStamp, IsMadeAfreshFromTheDiskSerial) {
  SetNativeDiskSerial("FIRST");
  OwnerStamp first = MakeOwnerStamp();
  SetNativeDiskSerial(std::string(300, 'L'));
  OwnerStamp cut = MakeOwnerStamp();
  SetNativeDiskSerial("");

  EXPECT_EQ(first, StampOfSerial("FIRST"));
  EXPECT_EQ(cut, StampOfSerial(std::string(255, 'L')));
  EXPECT_EQ(MakeOwnerStamp(), kZeroStamp);
}

}  // namespace
}  // namespace folvane
