/*
 * Tests the backup check, the restore, the name rules and the manifest text against ZIPs written
 * here with minizip or by outside tools. Manifests are built with Listed, which takes each size
 * and SHA-256 from the very bytes stored, so a case that alters one byte, name or member yields
 * exactly one fault. The BackupCheckTest fixture holds a NativeProgramFolder, a SlashFileAccess
 * for the check and restore to read through, and a FakeClock for the restore. FaultsOf writes one
 * ZIP and returns CheckBackup's faults, and FaultList turns the faults into the failure message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup.h"
#include "backup/backup_files.h"
#include "backup/backup_manifest.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "tests/support/fake_clock.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/slash_file_access.h"

namespace folvane {

// Found by gtest through argument lookup in folvane, so a failed comparison of fault vectors
// prints each fault as name:kind number.
void PrintTo(const BackupFault& fault, std::ostream* out) { *out << fault.name << ":" << static_cast<int>(fault.kind); }

namespace {

struct Item {
  std::string name;  // as stored in the ZIP, UTF-8
  std::string bytes;
};

// A ZIP written by the library itself with its own file functions, so that each test
// can hold exactly the names, bytes and manifest that it is about.
void WriteZip(const std::string& path, const std::vector<Item>& items) {
  // Always stored (method and level 0), with the UTF-8 name flag 1 << 11. A failed ASSERT here
  // ends only WriteZip, not the test that called it.
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const Item& item : items) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                                      -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 63, 1 << 11, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, item.bytes.data(), static_cast<unsigned>(item.bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

ManifestFile Listed(const std::string& name, const std::string& bytes) {
  // The write time is a fixed value; only size and digest tie the entry to its bytes.
  return {name, bytes.size(), *Sha256Of(bytes), 0x01D9'0000'0000'0000};
}

std::string ManifestOf(const std::vector<ManifestFile>& files) {
  Manifest manifest;
  manifest.date = {2025, 6, 30, 23, 59, 58};
  manifest.programVersion = "1.0.0";
  // Three contacts, which AWholeBackupOfAnotherWriterPasses reads back from the summary.
  manifest.contacts = 3;
  manifest.files = files;
  return EncodeManifest(manifest);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool Exists(const std::string& path) {
  struct stat status {};
  // stat succeeding is taken as existence, whether file or folder.
  return stat(path.c_str(), &status) == 0;
}

const std::string kEntry = "x.dpg";
const std::string kEntryBytes = "DPG2 not a real container, and the check does not care";
const std::string kBook = "AddresList.dat";
const std::string kBookBytes = "ADR_ the address book";

class BackupCheckTest : public testing::Test {
 protected:
  // Every call writes "t.zip" anew, so the cases of one test can share the name.
  std::vector<BackupFault> FaultsOf(const std::vector<Item>& items) {
    WriteZip("t.zip", items);
    return CheckBackup(files_, "t.zip", {}).faults;
  }

  NativeProgramFolder folder_{"backup-check"};
  SlashFileAccess files_;
  FakeClock clock_;
};

TEST_F(BackupCheckTest, AWholeBackupOfAnotherWriterPasses) {
  std::string manifest = ManifestOf({Listed(kEntry, kEntryBytes), Listed(kBook, kBookBytes)});
  WriteZip("t.zip", {{kEntry, kEntryBytes}, {kBook, kBookBytes}, {kManifestName, manifest}});
  BackupCheck check = CheckBackup(files_, "t.zip", {});
  EXPECT_TRUE(check.ok()) << FaultList(check.faults);
  // Of the two listed files only the .dpg one counts as an entry; the address book does not.
  EXPECT_EQ(check.summary.entries, 1u);
  EXPECT_EQ(check.summary.contacts, 3u);
  EXPECT_EQ(check.summary.date.year, 2025);
  EXPECT_EQ(check.summary.date.second, 58);
}

TEST_F(BackupCheckTest, EachFaultIsNamed) {
  std::string other = "y.dpg";
  struct Case {
    const char* what;
    std::vector<Item> items;
    std::vector<BackupFault> faults;
  };
  std::string both = ManifestOf({Listed(kEntry, kEntryBytes), Listed(kBook, kBookBytes)});
  std::string flipped = kEntryBytes;
  // Flipping one bit of byte 10 keeps the size, so the fault is HashWrong, not SizeWrong.
  flipped[10] ^= 0x01;
  std::vector<Case> cases = {
      {"a flipped byte",
       {{kEntry, flipped}, {kBook, kBookBytes}, {kManifestName, both}},
       {{kEntry, BackupFaultKind::HashWrong}}},
      {"a missing file", {{kEntry, kEntryBytes}, {kManifestName, both}}, {{kBook, BackupFaultKind::Missing}}},
      {"an extra file",
       {{kEntry, kEntryBytes}, {kBook, kBookBytes}, {other, "?"}, {kManifestName, both}},
       {{other, BackupFaultKind::Extra}}},
      {"a longer file",
       {{kEntry, kEntryBytes + "!"}, {kBook, kBookBytes}, {kManifestName, both}},
       {{kEntry, BackupFaultKind::SizeWrong}}},
      {"a file twice",
       {{kEntry, kEntryBytes}, {"X.DPG", kEntryBytes}, {kBook, kBookBytes}, {kManifestName, both}},
       {{"X.DPG", BackupFaultKind::Twice}}},
      {"no manifest", {{kEntry, kEntryBytes}}, {{"t.zip", BackupFaultKind::NoManifest}}},
      {"a damaged manifest",
       {{kEntry, kEntryBytes}, {kManifestName, both.substr(0, both.size() - 1)}},
       {{"t.zip", BackupFaultKind::BadManifest}}},
  };
  // Each case expects exactly its one fault. "X.DPG" matches "x.dpg" when ASCII case is folded, so
  // the later member is named Twice. The faults of the whole archive carry the ZIP's own path.
  // Cutting the final LF leaves "end 2" without its CR LF, so the manifest is BadManifest.
  for (const Case& c : cases) {
    EXPECT_EQ(FaultsOf(c.items), c.faults) << c.what;
  }
}

TEST_F(BackupCheckTest, NotAZipIsRefusedAsAWhole) {
  // 5000 bytes with no ZIP structure give NotZip; a path with no file behind it gives Unreadable
  // instead.
  WriteBytes("t.zip", std::string(5000, 'z'));
  EXPECT_EQ(CheckBackup(files_, "t.zip", {}).faults, (std::vector<BackupFault>{{"t.zip", BackupFaultKind::NotZip}}));
  EXPECT_EQ(CheckBackup(files_, "absent.zip", {}).faults,
            (std::vector<BackupFault>{{"absent.zip", BackupFaultKind::Unreadable}}));
}

// A hostile ZIP whose manifest lists its own names: each is refused by name, and a
// restore writes nothing anywhere.
TEST_F(BackupCheckTest, NamesThatLeaveDataAreRefusedAndNothingIsWritten) {
  // A current entry in Data, to show that a refused restore leaves it as it was.
  ASSERT_EQ(mkdir("Data", 0777), 0);
  WriteBytes("Data/a.dpg", "the current entry");
  // Parent steps, absolute and drive paths, a drive-relative name, escapes through "/" and "\",
  // device names, a trailing dot, "." and empty parts, a control byte and a wildcard.
  for (std::string name :
       {"../evil.dpg", "/tmp/evil.dpg", "C:/evil.dpg", "C:evil.dpg", "sub/../../evil.dpg", "sub\\..\\..\\evil.dpg",
        "CON.dpg", "aux", "evil.dpg.", "a/./b.dpg", "a//b.dpg", "evil\x01.dpg", "what?.dpg"}) {
    std::string manifest = ManifestOf({Listed(name, "evil")});
    WriteZip("t.zip", {{name, "evil"}, {kManifestName, manifest}});
    RestoreOutcome outcome =
        RestoreBackup(files_, clock_, {"t.zip", "Data", OwnStamps{{MakeOwnerStamp()}, MakeOwnerStamp()}, {}});
    EXPECT_EQ(outcome.status, RestoreStatus::Refused) << name;
    bool named = false;
    for (const BackupFault& fault : outcome.check.faults) named |= fault.kind == BackupFaultKind::UnsafeName;
    EXPECT_TRUE(named) << name << "\n" << FaultList(outcome.check.faults);
    // Nothing may appear above the folder, at the absolute path, or as "Data-restoring".
    EXPECT_FALSE(Exists("evil.dpg") || Exists("/tmp/evil.dpg") || Exists("Data-restoring")) << name;
    EXPECT_EQ(ReadBytes("Data/a.dpg"), "the current entry");
  }
}

TEST(BackupNames, SafeRelativeNames) {
  struct Case {
    std::string name;
    bool safe;
  };
  // The edges: 200 bytes pass and 201 fail; 8 parts pass and 9 fail. A lone 0xB1 fails, and so
  // does 0xB1 followed by ':', because 0x3A is below the trail range 0x40..0xFE that a double-byte
  // character needs.
  std::vector<Case> cases = {
      {"a.dpg", true},
      {Cp936("旅行") + ".dpg", true},
      {"store/ab/abcdef", true},
      {"", false},
      {"..", false},
      {"a/../b", false},
      {"/a", false},
      {"a/", false},
      {"C:a", false},
      {"a\\b", false},
      {"nul.txt", false},
      {"COM1", false},
      {"a ", false},
      {"a|b", false},
      {"a*b", false},
      {"a<b", false},
      {"a\"b", false},
      {"a\tb", false},
      {std::string("\xB1", 1), false},
      {std::string("\xB1\x3A", 2), false},
      {std::string(201, 'a'), false},
      {"1/2/3/4/5/6/7/8", true},
      {"1/2/3/4/5/6/7/8/9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeRelativeName(c.name), c.safe) << c.name;
}

TEST(BackupNames, OnlyTheProgramsOwnFilesAreBackedUp) {
  // Matching folds ASCII case and needs the extension at the very end or the whole name, so a
  // ".new" or ".damaged1" suffix, or a bare "dpg", is refused.
  for (const char* name : {"a.dpg", "B.DPG", "AddresList.dat", "addreslist.DAT", "Events.dat", "Pass"}) {
    EXPECT_TRUE(IsBackedUpName(name)) << name;
  }
  for (const char* name :
       {"a.dpg.new", "a.dpg.recycling", "AddresList.dat.new", "Events.dat.damaged1", "Pass.new", "notes.txt", "dpg"}) {
    EXPECT_FALSE(IsBackedUpName(name)) << name;
  }
}

// ZIPs of two other tools, deflated as they deflate by default, restore as well as the
// program's own: Python's zipfile and 7z, each naming the entry in Chinese.
TEST_F(BackupCheckTest, ZipsOfOtherToolsRestore) {
  std::string name = Cp936("旅行") + ".dpg";
  // 100003 bytes of one repeated letter, so deflation really shrinks the member.
  std::string bytes = std::string(100000, 'q') + "end";
  ASSERT_EQ(mkdir("from", 0777), 0);
  // The file on disk has its UTF-8 name, so both tools store UTF-8 names while the manifest lists
  // the code page 936 name.
  WriteBytes("from/" + Utf8FromCp936(name), bytes);
  WriteBytes("from/manifest.txt", ManifestOf({Listed(name, bytes)}));
  WriteBytes("make.py",
             "import os, zipfile\n"
             "with zipfile.ZipFile('python.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
             "    for name in sorted(os.listdir('from')):\n"
             "        z.write(os.path.join('from', name), name)\n");
  // Needs python3 and 7z on the path; std::system gives 0 only when the command exits with 0.
  ASSERT_EQ(std::system("python3 make.py"), 0);
  ASSERT_EQ(std::system("cd from && 7z a -tzip ../7z.zip . > /dev/null"), 0);
  for (const char* zip : {"python.zip", "7z.zip"}) {
    // Every ZIP is restored into a new empty Data; "Data-*" removes whatever the previous restore
    // left beside it.
    ASSERT_EQ(std::system("rm -rf Data Data-*"), 0);
    ASSERT_EQ(mkdir("Data", 0777), 0);
    RestoreOutcome outcome =
        RestoreBackup(files_, clock_, {zip, "Data", OwnStamps{{MakeOwnerStamp()}, MakeOwnerStamp()}, {}});
    ASSERT_EQ(outcome.status, RestoreStatus::Restored) << zip << "\n" << FaultList(outcome.check.faults);
    // == inside EXPECT_TRUE keeps a failure from printing both 100003-byte strings.
    EXPECT_TRUE(ReadBytes("Data/" + name) == bytes) << zip;
  }
}

TEST(BackupManifest, RoundTripAndExactText) {
  Manifest manifest;
  manifest.date = {2026, 12, 18, 1, 2, 3};
  manifest.programVersion = "1.0.0";
  manifest.contacts = 2;
  manifest.events = 7;
  manifest.files = {{"a b.dpg", 5, *Sha256Of("hello"), 133000000000000000ull}, {"store/2c/f2", 0, *Sha256Of(""), 0}};
  std::string text = EncodeManifest(manifest);
  // The exact text fixes the line order, the CR LF endings, the name last after its blank (so "a
  // b.dpg" keeps its space) and the closing count.
  EXPECT_EQ(text,
            "folvane-backup 1\r\nprogram 1.0.0\r\ndate 2026-12-18 01:02:03\r\ncontacts 2\r\nevents 7\r\n"
            "file 5 2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824 133000000000000000 a b.dpg\r\n"
            "file 0 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 0 store/2c/f2\r\n"
            "end 2\r\n");
  std::optional<Manifest> back = DecodeManifest(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->files, manifest.files);
  EXPECT_EQ(back->events, 7u);
  EXPECT_EQ(back->date.second, 3);
  // Every proper prefix is refused, down to the one that lacks only the final LF.
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_FALSE(DecodeManifest(text.substr(0, length))) << length;
  }
}

TEST(BackupManifest, EveryOtherFormIsRefused) {
  std::string head = "folvane-backup 1\r\nprogram 1.0.0\r\ndate 2026-12-18 01:02:03\r\ncontacts 2\r\nevents 7\r\n";
  std::string hash = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";
  // Each text departs in one thing: format 2, a wrong count, a line after "end", "00", a bare LF,
  // a missing name, 63 hex digits, capitals, a sign, 2^64, a tab in the name, an unknown key,
  // month 13, hour 24, an empty version, and swapped lines.
  std::vector<std::string> refused = {
      "folvane-backup 2\r\nprogram 1.0.0\r\ndate 2026-12-18 01:02:03\r\ncontacts 2\r\nevents 7\r\nend 0\r\n",
      head + "end 1\r\n",
      head + "end 0\r\nmore\r\n",
      head + "end 00\r\n",
      head + "end 0\n",
      head + "file 5 " + hash + " 0\r\nend 1\r\n",
      head + "file 5 " + hash.substr(1) + " 0 a\r\nend 1\r\n",
      head + "file 5 2CF24DBA5FB0A30E26E83B2AC5B9E29E1B161E5C1FA7425E73043362938B9824 0 a\r\nend 1\r\n",
      head + "file -5 " + hash + " 0 a\r\nend 1\r\n",
      head + "file 18446744073709551616 " + hash + " 0 a\r\nend 1\r\n",
      head + "file 5 " + hash + " 0 a\tb\r\nend 1\r\n",
      head + "folder 5 " + hash + " 0 a\r\nend 1\r\n",
      "folvane-backup 1\r\nprogram 1.0.0\r\ndate 2026-13-18 01:02:03\r\ncontacts 2\r\nevents 7\r\nend 0\r\n",
      "folvane-backup 1\r\nprogram 1.0.0\r\ndate 2026-12-18 24:02:03\r\ncontacts 2\r\nevents 7\r\nend 0\r\n",
      "folvane-backup 1\r\nprogram \r\ndate 2026-12-18 01:02:03\r\ncontacts 2\r\nevents 7\r\nend 0\r\n",
      "folvane-backup 1\r\ndate 2026-12-18 01:02:03\r\nprogram 1.0.0\r\ncontacts 2\r\nevents 7\r\nend 0\r\n",
  };
  // The accepted text that the file-line cases each change in one place.
  EXPECT_TRUE(DecodeManifest(head + "file 5 " + hash + " 0 a\r\nend 1\r\n"));
  for (const std::string& text : refused) EXPECT_FALSE(DecodeManifest(text)) << text;
}

}  // namespace
}  // namespace folvane
