/*
 * Tests the auto-lock minutes setting: reading a stored figure with a fallback to the default,
 * storing values kept within range, and writing only its own key into the program folder's
 * settings file through in-memory files while the other keys stay.
 */
#include "password/auto_lock_setting.h"

#include <gtest/gtest.h>

#include "system/program_folder.h"
#include "tests/support/memory_files.h"

namespace folvane {
namespace {

TEST(AutoLockSetting, ReadsTheFigureOrFallsBackToFifteen) {
  struct Case {
    std::optional<std::string> stored;
    int minutes;
  };
  // Any stored text that is not one to four plain digits, including a sign, a space or five digits
  // such as 10000, reads as 15.
  const Case cases[] = {
      {std::nullopt, 15}, {"0", 0},   {"1", 1},   {"0030", 30}, {"9999", 9999},   {"10000", 15}, {"", 15},
      {"-5", 15},         {" 5", 15}, {"5 ", 15}, {"1e3", 15},  {"\xb0\xa1", 15}, {"+7", 15},    {"12a", 15},
  };
  for (const Case& c : cases) {
    Settings settings;
    if (c.stored) {
      ASSERT_TRUE(settings.Set(kAutoLockMinutesKey, *c.stored));
    }
    EXPECT_EQ(AutoLockMinutes(settings), c.minutes) << c.stored.value_or("(absent)");
  }
}

TEST(AutoLockSetting, StoresWhatItReadsBackWithinItsRange) {
  // Values outside 0 to 9999 come back clamped: 12000 reads as 9999, -1 as 0.
  for (auto [set, read] : {std::pair{0, 0}, {15, 15}, {9999, 9999}, {12000, 9999}, {-1, 0}}) {
    Settings settings;
    SetAutoLockMinutes(settings, set);
    EXPECT_EQ(AutoLockMinutes(settings), read) << set;
  }
}

// The daily backup keeps its own keys in the same file: writing the minutes leaves them.
TEST(AutoLockSetting, WritesOnlyItsOwnKeyIntoTheProgramsSettings) {
  SetProgramFolder("C:\\Folvane");
  MemoryFiles files;
  files.files["C:\\Folvane\\Settings.txt"] = "AutoBackup.Folder=D:\\\\b\r\nLock.AutoMinutes=15\r\n";
  EXPECT_EQ(ReadAutoLockMinutes(files), 15);
  ASSERT_TRUE(WriteAutoLockMinutes(files, 0).ok());
  EXPECT_EQ(files.files["C:\\Folvane\\Settings.txt"], "AutoBackup.Folder=D:\\\\b\r\nLock.AutoMinutes=0\r\n");
  EXPECT_EQ(ReadAutoLockMinutes(files), 0);
  // Clears the program folder so later tests start without this one.
  SetProgramFolder("");
}

}  // namespace
}  // namespace folvane
