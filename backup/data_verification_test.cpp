#include "backup/data_verification.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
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
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0777);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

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
  void WriteWholeArchive() {
    OwnerStamp local = MakeOwnerStamp();
    WriteBytes("Data/a.dpg", Container(local, {"one", std::string(3 << 20, 'x'), ""}));
    WriteBytes("Data/" + Cp936("旅行") + ".dpg", Container(OwnerStamp{}, {"an exported entry"}));
    WriteBytes(kAddressBookFile, EncodeAddressBook({NewContact(Cp936("张三"))}, local));
    WriteBytes(kEventsFile, EncodeEventsFile(local, EventList{}));
  }
  DataVerification Verify() { return VerifyAllData(files_, clock_, "Data", {}); }

  NativeProgramFolder folder_{"verify"};
  SlashFileAccess files_;
  FakeClock clock_;
};

TEST_F(DataVerificationTest, AWholeArchiveIsReportedWhole) {
  WriteWholeArchive();
  DataVerification verification = Verify();
  EXPECT_TRUE(verification.whole()) << VerificationReport(verification);
  EXPECT_EQ(verification.filesRead, 4u);
  EXPECT_EQ(VerificationReport(verification), Cp936("全部资料完好。"));
}

TEST_F(DataVerificationTest, EachDamageIsNamedWithItsFile) {
  OwnerStamp local = MakeOwnerStamp();
  std::string whole = Container(local, {"one", std::string(1000, 'y')});
  std::string book = EncodeAddressBook({NewContact("A"), NewContact("B")}, local);
  struct Case {
    const char* what;
    std::string path;
    std::string bytes;
    DataDamage damage;
  };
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
    ASSERT_EQ(std::system("rm -rf Data"), 0);
    WriteWholeArchive();
    WriteBytes(c.path, c.bytes);
    DataVerification verification = Verify();
    std::string name = c.path;
    std::replace(name.begin(), name.end(), '/', '\\');
    ASSERT_EQ(verification.problems.size(), 1u) << c.what << "\n" << VerificationReport(verification);
    EXPECT_EQ(verification.problems[0].name, name) << c.what;
    EXPECT_EQ(verification.problems[0].damage, c.damage) << c.what;
    EXPECT_EQ(VerificationReport(verification), name + Cp936("：") + DescribeDamage(c.damage) + "\r\n") << c.what;
  }
}

// Versions kept by real saves; then one blob loses a byte and another goes.
TEST_F(DataVerificationTest, DamagedAndMissingVersionsAreNamed) {
  ScriptedUserInterface ui;
  VersionStore store(files_, ui, clock_);
  WriteBytes("Data/keep", "");
  // Saves ten minutes apart, so that the ladder keeps each.
  for (const char* bytes : {"first", "second", "third"}) {
    clock_.now.minute += 10;
    WriteBytes("src/a.txt", bytes);
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", files_, ui);
    entry->KeepHistoryIn(&store);
    if (entry->FileCount() > 0) ui.answers.push_back(Answer::Yes);
    entry->AddFile("src\\a.txt");
    entry->CloseEntry();
  }
  DataVerification whole = Verify();
  EXPECT_TRUE(whole.whole()) << VerificationReport(whole);
  std::string first = BlobPathOf(*Sha256Of("first")), second = BlobPathOf(*Sha256Of("second"));
  std::string nativeFirst = first, nativeSecond = second;
  std::replace(nativeFirst.begin(), nativeFirst.end(), '\\', '/');
  std::replace(nativeSecond.begin(), nativeSecond.end(), '\\', '/');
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
