/*
 * Tests the settings format against exact bytes, a round trip through in-memory files, lines the
 * parser must pass over, the size limit and keys Set refuses. Of builds expected values and fails
 * the test if Set refuses a key, so every expected Settings holds only valid keys.
 */
#include "system/settings_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_files.h"

namespace folvane {
namespace {

Settings Of(std::initializer_list<std::pair<const char*, const char*>> values) {
  Settings settings;
  for (auto [key, value] : values) EXPECT_TRUE(settings.Set(key, value));
  return settings;
}

// The bytes of docs/formats/settings.md's example: two keys, a value in code page 936
// (备份 is B1 B8 B7 DD) and one with a line end and a backslash spelled out.
TEST(SettingsFile, WritesTheDocumentedBytes) {
  // The literal "D:\\" is one backslash in the value, which the file spells as two.
  Settings settings = Of({{"AutoBackup.Folder", "D:\\\xB1\xB8\xB7\xDD"}, {"AutoBackup.Failure", "a\r\nb"}});
  const std::string expected =
      "AutoBackup.Folder=D:\\\\\xB1\xB8\xB7\xDD\r\n"
      "AutoBackup.Failure=a\\r\\nb\r\n";
  EXPECT_EQ(EncodeSettings(settings), expected);
  EXPECT_EQ(ParseSettings(expected), settings);
}

TEST(SettingsFile, RoundTripsThroughTheFile) {
  MemoryFiles files;
  // Covers an empty value, a value holding '=', a backslash and an LF, and a non-ASCII value; all
  // must come back unchanged.
  Settings settings = Of({{"A", ""}, {"b.2", "=x=\\\n"}, {"Later.Key", "\xD6\xD0\xCE\xC4"}});
  ASSERT_TRUE(WriteSettings(files, kSettingsFile, settings).ok());
  EXPECT_EQ(ReadSettings(files, kSettingsFile), settings);
  EXPECT_EQ(files.files.size(), 1u);  // nothing left beside it
  settings.Set("A", "changed");
  settings.Erase("b.2");
  ASSERT_TRUE(WriteSettings(files, kSettingsFile, settings).ok());
  EXPECT_EQ(ReadSettings(files, kSettingsFile), settings);
}

TEST(SettingsFile, HostileLinesArePassedOverAndTheRestKept) {
  struct Case {
    const char* name;
    std::string bytes;
    Settings expected;
  };
  // Each case pairs raw bytes with the settings that must come out. A bad line costs only itself,
  // and the Good line after it still counts.
  const Case cases[] = {
      {"empty", "", {}},
      {"no equals sign", "Key\r\nGood=1\r\n", Of({{"Good", "1"}})},
      {"empty key", "=v\r\nGood=1", Of({{"Good", "1"}})},
      {"key with space", "Bad Key=v\r\nGood=1\r\n", Of({{"Good", "1"}})},
      {"key of 65 bytes", std::string(65, 'k') + "=v\nGood=1\n", Of({{"Good", "1"}})},
      {"unknown escape", "Bad=\\t\r\nGood=1\r\n", Of({{"Good", "1"}})},
      {"backslash at the end", "Bad=x\\\r\nGood=1", Of({{"Good", "1"}})},
      {"twice: the last counts", "K=1\r\nK=2\r\n", Of({{"K", "2"}})},
      {"lone LF and no final line end", "A=1\nB=2", Of({{"A", "1"}, {"B", "2"}})},
      {"CR inside a value stays out of the key", "A=1\r\r\nB=2\r\n", Of({{"A", "1\r"}, {"B", "2"}})},
      {"a zero byte is text", std::string("A=\0x\r\n", 6),
       [] {
         // Built by hand because Of takes C strings, which would end at the zero byte.
         Settings s;
         s.Set("A", std::string("\0x", 2));
         return s;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSettings(c.bytes), c.expected) << c.name;
}

TEST(SettingsFile, AFileTooLongOrMissingReadsAsNoSettings) {
  MemoryFiles files;
  EXPECT_EQ(ReadSettings(files, kSettingsFile), Settings{});
  // 5 + 65536 bytes, one past kMaxSettingsBytes.
  std::string tooLong = "A=1\r\n" + std::string(kMaxSettingsBytes, 'x');
  files.files[kSettingsFile] = tooLong;
  EXPECT_EQ(ReadSettings(files, kSettingsFile), Settings{});
  // Exactly 5 + 65531 = 65536 bytes, the limit. The trailing x's form a line with no '=' and are
  // passed over.
  files.files[kSettingsFile] = "A=1\r\n" + std::string(kMaxSettingsBytes - 5, 'x');
  EXPECT_EQ(ReadSettings(files, kSettingsFile), Of({{"A", "1"}}));
}

TEST(SettingsFile, SetRefusesAKeyThatCouldNotBeReadBack) {
  Settings settings;
  // Each would break the format: empty, holds '=', a space or CR, or bytes above 0x7F.
  for (const char* bad : {"", "a=b", "a b", "a\r", "\xB1\xB8"}) EXPECT_FALSE(settings.Set(bad, "v")) << bad;
  EXPECT_TRUE(settings.Values().empty());
}

}  // namespace
}  // namespace folvane
