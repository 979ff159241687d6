/*
 * Builds a Data folder whose files carry another machine's owner stamp, then checks the take-over
 * question the program asks at start. The folder holds three entry containers, an address book and
 * a notebook. The message text must count the files and name their kinds, and the question must
 * come before the main window. Yes restamps every file in place and leaves all other bytes alone.
 * No leaves every file as it was, so the next start asks again. With a password, the question
 * comes only after the right password. The stamp sits at byte offset 4 and is kStampSize bytes
 * long, which WithStamp and every substr check rely on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/address_book_file.h"
#include "notebook/events_file.h"
#include "resources/resource_ids.h"
#include "system/owner_stamp.h"
#include "tests/e2e/archive_session.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"
#include "tests/support/fake_clock.h"

// An archive made on another computer: Wine's disk has its own fixed serial, so the
// fixture's files carry another one in their stamps.
namespace folvane::e2e {
namespace {

// The same stamp, copied into a std::string, can be compared directly with byte slices read back
// from files.
const OwnerStamp kOtherPc = StampOfSerial("ANOTHER-PC");
const std::string kOtherStamp(kOtherPc.begin(), kOtherPc.end());

// The count of 5 is the three entries plus the address book and the notebook that
// WriteForeignArchive writes.
const std::wstring kQuestion = Wide(
    "数据文件夹中有 5 个文件来自另一台电脑或另一块硬盘（3 个条目、通讯录、记事本）。"
    "是否接管这些资料，让这台电脑可以打开它们？");
// The message the program shows when the notebook is kept foreign after a No.
const std::wstring kNotebookRefused = Wide(
    "记事本数据非本机用户所有，请检查权限！\r\n更改将存入新的记事本，原文件将改名保留为：\r\nData/Events.dat.refused");

// A meeting next year: nothing of it is due or missed while the tests run.
std::string Notebook(const OwnerStamp& stamp) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // One year after the current local year, so the event falls from 9:00 to 10:00 on March 4 of
  // next year.
  const auto year = static_cast<std::uint16_t>(now.wYear + 1);
  auto event = std::make_unique<NoteEvent>();
  FakeClock clock;
  AssignEvent(*event, "meeting", "about the move", EventTime{year, 3, 4, 9, 0}, EventTime{year, 3, 4, 10, 0},
              kWholePeriod, 60000, 0, clock);
  EventList events;
  events.Append(std::move(event));
  return EncodeEventsFile(stamp, events);
}

// The test compares each file's bytes against what was written, and looks up each entry's stored
// file by entry name.
struct Fixture {
  // Each file of Data and its bytes as written.
  std::map<std::filesystem::path, std::string> files;
  // The entries and the one file each holds.
  std::vector<std::pair<std::wstring, std::wstring>> entries;
};

Fixture WriteForeignArchive(const ScratchProgramFolder& folder) {
  std::filesystem::create_directories(folder.Data());
  Fixture fixture;
  // Two of the names are not ASCII, and the stored file names go through Cp936.
  fixture.entries = {{Wide("旅行"), L"route.txt"}, {L"work", L"plan.bin"}, {L"letters", Wide("信.txt")}};
  // contents[i] belongs to entries[i]; the middle one is 300,000 binary bytes.
  const std::string contents[] = {"by train, then by boat", BinaryBytes(300'000), "dear friend"};
  for (std::size_t i = 0; i < fixture.entries.size(); ++i) {
    const auto& [entry, file] = fixture.entries[i];
    // Each entry becomes Data/<entry>.dpg holding one stored file with a fixed UTC time.
    fixture.files[folder.Data() / (entry + L".dpg")] =
        ContainerBytes(kOtherStamp, {MakeStoredFile(Cp936(file), contents[i], UtcTime(2019, 5, 6, 7, 8, 9))});
  }
  fixture.files[folder.Data() / L"AddresList.dat"] = EncodeAddressBook({NewContact(Cp936(Wide("张三")))}, kOtherPc);
  fixture.files[folder.Data() / L"Events.dat"] = Notebook(kOtherPc);
  // Written only after every byte string is built, in the map's path order.
  for (const auto& [path, bytes] : fixture.files) WriteBytes(path, bytes);
  return fixture;
}

// Takes its bytes by value and overwrites kStampSize bytes from offset 4. A stamp of exactly
// kStampSize bytes keeps the length, so only the stamp differs.
std::string WithStamp(std::string bytes, const std::string& stamp) { return bytes.replace(4, kStampSize, stamp); }

std::vector<std::wstring> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename());
  // Sorted so the comparison does not depend on directory iteration order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TakeOver, YesMakesEveryFileOpenHereAndTheNextStartAsksNothing) {
  ScratchProgramFolder folder(L"takeover-yes");
  const Fixture fixture = WriteForeignArchive(folder);
  const std::vector<std::wstring> names = NamesIn(folder.Data());
  {
    // Scoped so this process has exited before the files are read back.
    RunningProgram program(folder.Program(), L"", folder.Path());
    HWND question = WaitForTakeOverQuestion(program.Id());
    ASSERT_NE(question, nullptr) << ShownMessageBoxes(program.Id());
    EXPECT_EQ(MessageBoxText(question), kQuestion);
    EXPECT_NE(GetDlgItem(question, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(question, IDNO), nullptr);
    // While the question is up, no main window exists yet.
    EXPECT_EQ(FindMainWindow(program.Id()), nullptr) << "asked before the main window";
    ASSERT_TRUE(AnswerTakeOver(program.Id(), IDYES));
    // The notebook is no longer refused: the agreement is the next window.
    HWND main = AcceptAgreementForMainWindow(program);
    ASSERT_NE(main, nullptr) << ShownMessageBoxes(program.Id());
    EXPECT_TRUE(CloseAndQuit(program.Id(), main));
    EXPECT_TRUE(program.WaitForExit());
  }
  // The new stamp is read from the first file in path order, and every other file must then carry
  // the same one.
  const std::string local = ReadBytes(fixture.files.begin()->first).substr(4, kStampSize);
  EXPECT_NE(local, kOtherStamp);
  EXPECT_NE(local, kZeroStamp);
  for (const auto& [path, bytes] : fixture.files) {
    // The whole file must equal the written bytes with just the stamp slice replaced.
    EXPECT_TRUE(ReadBytes(path) == WithStamp(bytes, local)) << path << ": only the stamp changes";
  }
  EXPECT_EQ(NamesIn(folder.Data()), names) << "no copy is left beside the files";

  // ArchiveSession reports Started only when the program reaches the main window.
  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started()) << "the next start asks nothing: " << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(session.CreateEntry(L"mine"));
  EXPECT_EQ(ReadBytes(folder.Data() / L"mine.dpg").substr(4, kStampSize), local) << "the stamp this machine writes";
  for (const auto& [entry, file] : fixture.entries) {
    session.Search(entry);
    // Polls until the search leaves exactly one row whose first column is that entry's file name.
    EXPECT_TRUE(Becomes([&] { return session.FileRows().size() == 1 ? session.FileRows()[0][0] : L""; }, file))
        << ShownMessageBoxes(session.Id());
    EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
  }
  session.Press(IDB_ADDRESS_BOOK);
  HWND book = WaitForDialogTitled(session.Id(), Wide("通讯录"));
  ASSERT_NE(book, nullptr) << ShownMessageBoxes(session.Id());
  EXPECT_EQ(ListViewRows(GetDlgItem(book, IDL_CONTACTS), 1), (Rows{{Wide("张三")}}));
  Press(book, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(book); }));
  EXPECT_TRUE(CloseAndQuit(session.Id(), session.Main()));
}

TEST(TakeOver, NoLeavesEveryFileAsItWasAndTheNextStartAsksAgain) {
  ScratchProgramFolder folder(L"takeover-no");
  const Fixture fixture = WriteForeignArchive(folder);
  const std::vector<std::wstring> names = NamesIn(folder.Data());
  {
    RunningProgram program(folder.Program(), L"", folder.Path());
    HWND question = WaitForTakeOverQuestion(program.Id());
    ASSERT_NE(question, nullptr) << ShownMessageBoxes(program.Id());
    EXPECT_EQ(MessageBoxText(question), kQuestion);
    ASSERT_TRUE(AnswerTakeOver(program.Id(), IDNO));
    // Refused as before the take-over existed.
    ASSERT_TRUE(Answer(program.Id(), kNotebookRefused, IDOK)) << ShownMessageBoxes(program.Id());
    HWND main = AcceptAgreementForMainWindow(program);
    ASSERT_NE(main, nullptr) << ShownMessageBoxes(program.Id());
    EXPECT_TRUE(CloseAndQuit(program.Id(), main));
    EXPECT_TRUE(program.WaitForExit());
  }
  // No: every file is byte for byte unchanged.
  for (const auto& [path, bytes] : fixture.files) EXPECT_TRUE(ReadBytes(path) == bytes) << path;
  EXPECT_EQ(NamesIn(folder.Data()), names);

  // A third start, with nothing changed, must ask the same question again.
  RunningProgram again(folder.Program(), L"", folder.Path());
  HWND question = WaitForTakeOverQuestion(again.Id());
  ASSERT_NE(question, nullptr) << ShownMessageBoxes(again.Id());
  EXPECT_EQ(MessageBoxText(question), kQuestion);
}

// The password proves the owner: a start that does not get it never asks, and one that
// does asks after it.
TEST(TakeOver, WithAPasswordTheQuestionComesOnlyAfterTheRightPassword) {
  ScratchProgramFolder folder(L"takeover-password");
  const std::filesystem::path container = folder.Data() / L"trip.dpg";
  const std::string foreign =
      ContainerBytes(kOtherStamp, {MakeStoredFile("a.txt", "aaa", UtcTime(2020, 1, 2, 3, 4, 5))});
  WriteBytes(container, foreign);
  // The braces build the four bytes 3, 0, 0, 0, followed by "abc", the password the test later
  // accepts.
  WriteBytes(folder.Data() / L"Pass", std::string{3, 0, 0, 0} + "abc");
  const auto isLogin = [](HWND window) { return ClassOf(window) == L"#32770" && TextOf(window) == Wide("登陆"); };
  {
    RunningProgram program(folder.Program(), L"", folder.Path());
    HWND login = WaitForWindow(program.Id(), isLogin);
    ASSERT_NE(login, nullptr);
    // A zero wait only checks that no question is showing beside the login.
    EXPECT_EQ(WaitForTakeOverQuestion(program.Id(), 0ms), nullptr);
    SetItemText(login, IDE_LOGIN_PASSWORD, L"wrong");
    Press(login, IDOK);
    ASSERT_TRUE(Answer(program.Id(), Wide("密码错误！"), IDCANCEL));
    // After a wrong password is cancelled, the program announces that it exits, and the container
    // stays untouched.
    ASSERT_TRUE(Answer(program.Id(), Wide("密码未验证，程序将退出！"), IDOK));
    EXPECT_TRUE(program.WaitForExit());
    EXPECT_TRUE(ReadBytes(container) == foreign);
  }
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND login = WaitForWindow(program.Id(), isLogin);
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(WaitForTakeOverQuestion(program.Id(), 0ms), nullptr) << "no question beside the login";
  SetItemText(login, IDE_LOGIN_PASSWORD, L"abc");
  Press(login, IDOK);
  HWND question = WaitForTakeOverQuestion(program.Id());
  ASSERT_NE(question, nullptr) << ShownMessageBoxes(program.Id());
  EXPECT_EQ(
      MessageBoxText(question),
      Wide(
          "数据文件夹中有 1 个文件来自另一台电脑或另一块硬盘（1 个条目）。是否接管这些资料，让这台电脑可以打开它们？"));
  ASSERT_TRUE(AnswerTakeOver(program.Id(), IDYES));
  HWND main = AcceptAgreementForMainWindow(program);
  ASSERT_NE(main, nullptr) << ShownMessageBoxes(program.Id());
  // Everything after the stamp is unchanged; the four bytes before it are not compared.
  EXPECT_EQ(ReadBytes(container).substr(kStampSize + 4), foreign.substr(kStampSize + 4));
  EXPECT_NE(ReadBytes(container).substr(4, kStampSize), kOtherStamp);
  EXPECT_TRUE(CloseAndQuit(program.Id(), main));
  EXPECT_TRUE(program.WaitForExit());
}

}  // namespace
}  // namespace folvane::e2e
