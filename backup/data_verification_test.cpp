/*
 * Tests the data check against files written to disk with the program's own encoders, then cut,
 * overwritten, removed, or read through an access that fails on purpose. The fixture writes
 * through native slash paths while the check runs through SlashFileAccess and names files with
 * backslashes, which is why expected names are converted. FailingReads wraps any file access and,
 * for the paths listed, hands out files whose reads fail from a chosen byte on, to show how
 * damaged-data errors and other errors are told apart.
 */
#include "backup/data_verification.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/address_book_file.h"
#include "entry/entry_format.h"
#include "entry/entry_package.h"
#include "history/version_store.h"
#include "notebook/events_file.h"
#include "system/codepage.h"
#include "system/owner_stamp.h"
#include "tests/support/fake_clock.h"
#include "tests/support/forwarding_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

// Creates each parent folder by calling mkdir on every prefix ending before a slash, ignoring
// folders that already exist; for "Data/a.dpg" only "Data" is made.
void WriteBytes(const std::string& path, const std::string& bytes) {
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0777);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds a container from a header and one record per body; each record is named "f" plus the byte
// count so far, so names differ, and both of its size fields equal the body's length.
std::string Container(const OwnerStamp& stamp, const std::vector<std::string>& bodies) {
  std::string bytes = EncodeContainerHeader(stamp);
  for (const std::string& body : bodies) {
    bytes += EncodeRecordHead({"f" + std::to_string(bytes.size()), static_cast<std::uint32_t>(body.size()),
                               static_cast<std::uint32_t>(body.size()), 0x01D9'0000'0000'0000});
    bytes += body;
  }
  return bytes;
}

class DataVerificationTest : public testing::Test {
 protected:
  // Writes a data folder that checks whole: a container with an empty body and a 3 MiB body that
  // takes several read steps, a second container under a code page 936 name, an address book and
  // an empty notebook.
  void WriteWholeArchive() {
    OwnerStamp local = MakeOwnerStamp();
    WriteBytes("Data/a.dpg", Container(local, {"one", std::string(3 << 20, 'x'), ""}));
    WriteBytes("Data/" + Cp936("旅行") + ".dpg", Container(OwnerStamp{}, {"an exported entry"}));
    WriteBytes(kAddressBookFile, EncodeAddressBook({NewContact(Cp936("张三"))}, local));
    WriteBytes(kEventsFile, EncodeEventsFile(local, EventList{}));
  }
  // An empty progress callback, so the check never reports progress and never cancels.
  DataVerification Verify() { return VerifyAllData(files_, clock_, "Data", {}); }

  NativeProgramFolder folder_{"verify"};
  SlashFileAccess files_;
  FakeClock clock_;
};

// The files of the platform, whose reads of the named files fail as bytes that fail
// their check do (a sealed file that does not authenticate), or with another error.
class FailingReads final : public ForwardingFileAccess {
 public:
  explicit FailingReads(FileAccess& real) : ForwardingFileAccess(real) {}
  struct Failure {
    FileError error;
    std::uint64_t from = 0;  // the first byte that fails
  };
  std::map<std::string, Failure> failing;  // by path as the verification opens it

  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override {
    FileResult<std::unique_ptr<File>> opened = ForwardingFileAccess::OpenForReading(path, sharing);
    auto failure = failing.find(path);
    // Failed opens and paths not listed pass through unchanged.
    if (!opened.ok() || failure == failing.end()) return opened;
    std::unique_ptr<File> file = std::make_unique<Failing>(std::move(opened.value()), failure->second);
    return file;
  }

 private:
  class Failing final : public File {
   public:
    Failing(std::unique_ptr<File> real, Failure failure) : real_(std::move(real)), failure_(failure) {}
    FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
      // Any read that reaches the failing byte fails as a whole: with from 0 every non-empty read
      // fails, while with from 300 a read of bytes 0 to 299 still succeeds.
      if (offset + size > failure_.from) return failure_.error;
      return real_->Read(offset, buffer, size);
    }
    // The other calls pass through, so only reads differ from the real file.
    FileStatus Write(const void* data, std::size_t size) override { return real_->Write(data, size); }
    FileStatus Flush() override { return real_->Flush(); }
    FileStatus Close() override { return real_->Close(); }
    FileResult<std::uint64_t> Size() override { return real_->Size(); }
    FileResult<FileTime> LastWriteTime() override { return real_->LastWriteTime(); }
    FileResult<FileIdentity> Identity() override { return real_->Identity(); }

   private:
    std::unique_ptr<File> real_;
    Failure failure_;
  };
};

// A file whose bytes fail their check is reported as such by its name, wherever the
// failure is met: in a container's first bytes or a later record, in the address book.
// Another read error is reported as before: the records it cut off leave the container
// damaged.
TEST_F(DataVerificationTest, BytesThatFailTheirCheckAreReportedByTheFileName) {
  WriteWholeArchive();
  OwnerStamp local = MakeOwnerStamp();
  WriteBytes("Data/b.dpg", Container(local, {std::string(100 * 1024, 'b'), "second"}));
  WriteBytes("Data/c.dpg", Container(local, {"whole"}));
  FailingReads files(files_);
  // a.dpg fails in the first bytes read, b.dpg at its second record's head.
  files.failing = {{"Data\\a.dpg", {DamagedDataError(), 1024}},
                   {"Data\\b.dpg", {DamagedDataError(), 100 * 1024}},
                   {"Data\\AddresList.dat", {DamagedDataError(), 0}},
                   {"Data\\c.dpg", {FileError{EIO}, 300}}};

  // The whole archive plus b and c is checked through FailingReads in place of the fixture's
  // access.
  DataVerification verification = VerifyAllData(files, clock_, "Data", {});

  std::map<std::string, DataDamage> found;
  // A map compares the problems regardless of their order.
  for (const DataProblem& problem : verification.problems) found[problem.name] = problem.damage;
  // c.dpg fails with EIO, not a damaged-data error, so its damage keeps its own kind, Damaged,
  // rather than becoming FailedCheck.
  const std::map<std::string, DataDamage> expected = {{"Data\\a.dpg", DataDamage::FailedCheck},
                                                      {"Data\\b.dpg", DataDamage::FailedCheck},
                                                      {"Data\\AddresList.dat", DataDamage::FailedCheck},
                                                      {"Data\\c.dpg", DataDamage::Damaged}};
  EXPECT_EQ(found, expected) << VerificationReport(verification);
  EXPECT_EQ(DescribeDamage(DataDamage::FailedCheck), Cp936("已损坏（校验不通过）"));
}

TEST_F(DataVerificationTest, AWholeArchiveIsReportedWhole) {
  WriteWholeArchive();
  DataVerification verification = Verify();
  EXPECT_TRUE(verification.whole()) << VerificationReport(verification);
  // Four data files are read, and the version store adds none because nothing was saved through
  // it.
  EXPECT_EQ(verification.filesRead, 4u);
  EXPECT_EQ(VerificationReport(verification), Cp936("全部资料完好。"));
}

TEST_F(DataVerificationTest, EachDamageIsNamedWithItsFile) {
  OwnerStamp local = MakeOwnerStamp();
  // A container of two records, the second 1000 bytes long, used for the cut and overwritten
  // cases.
  std::string whole = Container(local, {"one", std::string(1000, 'y')});
  std::string book = EncodeAddressBook({NewContact("A"), NewContact("B")}, local);
  struct Case {
    const char* what;
    std::string path;
    std::string bytes;
    DataDamage damage;
  };
  // Each case overwrites one file of a whole archive and expects that file, and only it, to be
  // reported; cutting 10 bytes leaves the last record short (Damaged), while replacing the leading
  // bytes makes it another format (WrongFormat).
  std::vector<Case> cases = {
      {"a container cut inside a record", "Data/a.dpg", whole.substr(0, whole.size() - 10), DataDamage::Damaged},
      {"a container of another format", "Data/a.dpg", "PNG" + whole.substr(3), DataDamage::WrongFormat},
      {"a container of another computer", "Data/a.dpg", Container(StampOfSerial("OTHER"), {"x"}),
       DataDamage::ForeignOwner},
      {"an address book cut short", kAddressBookFile, book.substr(0, book.size() - 3), DataDamage::Damaged},
      {"an address book of another format", kAddressBookFile, "XYZ_" + book.substr(4), DataDamage::WrongFormat},
      {"a notebook of another computer", kEventsFile, EncodeEventsFile(StampOfSerial("OTHER"), EventList{}),
       DataDamage::ForeignOwner},
  };
  for (const Case& c : cases) {
    // Clears the folder so that no case inherits an earlier case's damage.
    ASSERT_EQ(std::system("rm -rf Data"), 0);
    WriteWholeArchive();
    WriteBytes(c.path, c.bytes);
    DataVerification verification = Verify();
    std::string name = c.path;
    // Reported names use backslashes, so the written path is converted before comparing.
    std::replace(name.begin(), name.end(), '/', '\\');
    ASSERT_EQ(verification.problems.size(), 1u) << c.what << "\n" << VerificationReport(verification);
    EXPECT_EQ(verification.problems[0].name, name) << c.what;
    EXPECT_EQ(verification.problems[0].damage, c.damage) << c.what;
    // The report for one problem is its single formatted line ending in CR LF.
    EXPECT_EQ(VerificationReport(verification), name + Cp936("：") + DescribeDamage(c.damage) + "\r\n") << c.what;
  }
}

// Versions kept by real saves; then one blob loses a byte and another goes.
TEST_F(DataVerificationTest, DamagedAndMissingVersionsAreNamed) {
  // The store is filled through real entry saves, with the scripted interface supplying answers.
  ScriptedUserInterface ui;
  VersionStore store(files_, ui, clock_);
  // Creates the Data folder, with an empty file in it, before the first save.
  WriteBytes("Data/keep", "");
  // Saves ten minutes apart, so that the ladder keeps each.
  for (const char* bytes : {"first", "second", "third"}) {
    clock_.now.minute += 10;
    WriteBytes("src/a.txt", bytes);
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", files_, ui);
    entry->KeepHistoryIn(&store);
    // From the second save on, the entry already holds a file, so a Yes is queued for the
    // interface to answer with.
    if (entry->FileCount() > 0) ui.answers.push_back(Answer::Yes);
    entry->AddFile("src\\a.txt");
    entry->CloseEntry();
  }
  // Before any damage, the store's versions all check whole.
  DataVerification whole = Verify();
  EXPECT_TRUE(whole.whole()) << VerificationReport(whole);
  // Blob paths come from the SHA-256 of each version's content, in the backslash form the check
  // reports; the slash copies are used for writing.
  std::string first = BlobPathOf(*Sha256Of("first")), second = BlobPathOf(*Sha256Of("second"));
  std::string nativeFirst = first, nativeSecond = second;
  std::replace(nativeFirst.begin(), nativeFirst.end(), '\\', '/');
  std::replace(nativeSecond.begin(), nativeSecond.end(), '\\', '/');
  // Same length with one byte changed, so the blob stays present but no longer matches its hash;
  // the second blob is removed outright, and the third is untouched and not expected in the
  // result.
  WriteBytes(nativeFirst, "firsT");
  ASSERT_EQ(std::remove(nativeSecond.c_str()), 0);
  DataVerification verification = Verify();
  std::map<std::string, DataDamage> problems;
  for (const DataProblem& problem : verification.problems) problems[problem.name] = problem.damage;
  EXPECT_EQ(problems,
            (std::map<std::string, DataDamage>{{first, DataDamage::HashWrong}, {second, DataDamage::Missing}}))
      << VerificationReport(verification);
}

}  // namespace
}  // namespace folvane
