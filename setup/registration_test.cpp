/*
 * Checks the uninstall-entry values that RegistrationValues builds. It covers their names, order
 * and types for one folder, the rounding of the size up to whole KiB, and that a folder in code
 * page 936 reaches the values unchanged.
 */
#include "setup/registration.h"

#include <gtest/gtest.h>

#include "system/codepage.h"

namespace folvane {
namespace {

TEST(Registration, ValuesForTheProgramFolder) {
  const std::vector<RegistryValue> expected = {
      {"DisplayName", RegistryType::Text, "Vantrelle", 0},
      {"DisplayIcon", RegistryType::Text, "D:\\My Apps\\Folvane\\Folvane.exe", 0},
      {"DisplayVersion", RegistryType::Text, "1.0.0", 0},
      {"Publisher", RegistryType::Text, "Vantrelle", 0},
      {"InstallLocation", RegistryType::Text, "D:\\My Apps\\Folvane", 0},
      {"UninstallString", RegistryType::Text, "\"D:\\My Apps\\Folvane\\Uninstall.exe\"", 0},
      {"QuietUninstallString", RegistryType::Text, "\"D:\\My Apps\\Folvane\\Uninstall.exe\" /S", 0},
      {"NoModify", RegistryType::Number, "", 1},
      {"NoRepair", RegistryType::Number, "", 1},
      {"EstimatedSize", RegistryType::Number, "", 3},
  };
  // 2049 bytes make (2049 + 1023) / 1024 = 3 KiB, so one byte past 2 KiB already counts as a
  // third.
  EXPECT_EQ(RegistrationValues("D:\\My Apps\\Folvane", 2049), expected);
}

TEST(Registration, EstimatedSizeIsWholeKibibytesRoundedUp) {
  struct Case {
    std::uint64_t bytes;
    std::uint32_t kibibytes;
  };
  // 5u << 20 is 5242880 bytes, exactly 5120 KiB. 1 << 52 bytes is 2^42 KiB, which is more than 32
  // bits hold, so it is clamped to UINT32_MAX.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{1024, 1}, Case{1025, 2}, Case{5u << 20, 5120},
                        Case{std::uint64_t{1} << 52, UINT32_MAX}}) {
    std::vector<RegistryValue> values = RegistrationValues("D:\\Folvane", c.bytes);
    // The loop reads the size from back(), so EstimatedSize must stay the last value.
    EXPECT_EQ(values.back().name, "EstimatedSize");
    EXPECT_EQ(values.back().number, c.kibibytes) << c.bytes;
  }
}

// A folder with Chinese characters goes into the values as the same code page 936 bytes.
TEST(Registration, FolderBytesAreKeptAsGiven) {
  std::string folder = Cp936("D:\\软件\\Folvane");
  std::vector<RegistryValue> values = RegistrationValues(folder, 1);
  // Index 4 is InstallLocation and index 5 is UninstallString, in the order RegistrationValues
  // returns them.
  EXPECT_EQ(values[4].text, folder);
  EXPECT_EQ(values[5].text, "\"" + folder + "\\Uninstall.exe\"");
}

}  // namespace
}  // namespace folvane
