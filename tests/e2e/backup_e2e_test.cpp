#include <gtest/gtest.h>

#include <algorithm>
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

// The whole archive in one file, used as a person would: 备份全部资料 into a ZIP that a
// tool no one here wrote unpacks, 从备份恢复 into a Data that was lost, a backup that was
// changed refused, and the running program working on what it restored.
namespace folvane::e2e {
namespace {

using Tree = std::map<std::wstring, std::string>;  // Data-relative name, bytes

const std::wstring kBackupDone = Wide("备份已完成。");
const std::wstring kRestoreDone = Wide("已从备份恢复全部资料。\r\n原来的资料已移到：");
const std::wstring kRefused = Wide("这个备份文件没有通过检查，没有恢复任何资料，现在的资料没有改动。");

std::string Utf8(const std::wstring& text) {
  int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// The folders of the program folder: a restore that touched nothing made none.
std::vector<std::wstring> FoldersIn(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.is_directory()) names.push_back(item.path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Once the program has quit, its end has saved what it saves.
bool Ended(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (!process) return true;
  bool ended = WaitForSingleObject(process, static_cast<DWORD>(kPatience.count())) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

std::string LocalStamp() {
  OwnerStamp stamp = MakeOwnerStamp();
  return std::string(stamp.begin(), stamp.end());
}

// Every file under the folder, by its name below it.
Tree FilesUnder(const std::filesystem::path& folder) {
  Tree tree;
  if (!std::filesystem::exists(folder)) return tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) tree[std::filesystem::relative(item.path(), folder).wstring()] = ReadBytes(item.path());
  }
  return tree;
}

// Three entries (one in Chinese, one empty), two contacts and an event that is not due,
// each file stamped as this machine stamps it.
Tree MakeData(const ScratchProgramFolder& folder) {
  std::filesystem::create_directories(folder.Data());
  const std::uint64_t time = UtcTime(2023, 5, 6, 7, 8, 9);
  WriteBytes(folder.Data() / Wide("旅行.dpg"),
             ContainerBytes(LocalStamp(), {MakeStoredFile(Cp936(Wide("行程.txt")), "day one\r\nday two\r\n", time),
                                           MakeStoredFile("photo.bin", BinaryBytes(70000), time)}));
  WriteBytes(folder.Data() / L"work.dpg",
             ContainerBytes(LocalStamp(), {MakeStoredFile("report.txt", "the report", time)}));
  WriteBytes(folder.Data() / Wide("空条目.dpg"), ContainerBytes(LocalStamp(), {}));
  WriteBytes(folder.Data() / L"AddresList.dat",
             EncodeAddressBook({NewContact(Cp936(Wide("张三"))), NewContact(Cp936(Wide("李四")))}, MakeOwnerStamp()));
  EventList events;
  auto event = std::make_unique<NoteEvent>();
  FakeClock clock;
  AssignEvent(*event, Cp936(Wide("牙医")), Cp936(Wide("下午三点")), {2020, 1, 2, 15, 0}, {2020, 1, 2, 16, 0},
              kWholePeriod, 60000, 0, clock);
  event->remind = false;
  events.Append(std::move(event));
  WriteBytes(folder.Data() / L"Events.dat", EncodeEventsFile(MakeOwnerStamp(), events));
  return FilesUnder(folder.Data());
}

// The address book's contacts as its open window lists them; it is closed again.
std::vector<std::wstring> ContactsShown(const ArchiveSession& session) {
  session.Press(IDB_ADDRESS_BOOK);
  HWND book = WaitForDialogTitled(session.Id(), Wide("通讯录"));
  if (!book) return {L"no address book"};
  std::vector<std::wstring> names;
  for (const auto& row : ListViewRows(GetDlgItem(book, IDL_CONTACTS), 1)) names.push_back(row.at(0));
  Press(book, IDCANCEL);
  WaitUntil([&] { return !IsWindow(book); });
  session.Settle();
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A visible message box of the process whose text starts so; null on time-out.
HWND WaitForMessageStarting(DWORD processId, const std::wstring& start, Duration timeout = 60s) {
  return WaitForWindow(
      processId, [&](HWND window) { return ClassOf(window) == L"#32770" && MessageBoxText(window).starts_with(start); },
      timeout);
}

// 备份全部资料 from the notification area's menu: the options, the save dialog with its
// default name, then the file, and the message at the end. The name the save dialog
// offered, or empty when a step did not come.
std::wstring BackUp(const ArchiveSession& session, const std::filesystem::path& target) {
  PostMessageW(session.Main(), WM_COMMAND, IDM_BACKUP_ALL, 0);
  HWND options = WaitForDialogTitled(session.Id(), Wide("备份全部资料"));
  if (!options) return {};
  Press(options, IDOK);
  HWND save = WaitForFileDialog(session.Id());
  if (!save) return {};
  std::wstring offered = FileDialogName(save);
  ChooseInFileDialog(save, target.wstring());
  HWND done = WaitForMessageStarting(session.Id(), kBackupDone);
  if (!done) return {};
  Press(done, IDOK);
  session.Settle();
  return offered;
}

// 从备份恢复 up to the question or the refusal: the message box that came, or null.
HWND StartRestore(const ArchiveSession& session, const std::filesystem::path& backup) {
  PostMessageW(session.Main(), WM_SYSCOMMAND, IDM_RESTORE_BACKUP, 0);
  HWND open = WaitForFileDialog(session.Id());
  if (!open) return nullptr;
  ChooseInFileDialog(open, backup.wstring());
  return WaitForWindow(
      session.Id(),
      [](HWND window) {
        if (ClassOf(window) != L"#32770") return false;
        std::wstring text = MessageBoxText(window);
        return text.find(Wide("恢复")) != std::wstring::npos;
      },
      60s);
}

// The name the save dialog offers: Vantrelle备份-YYYYMMDD-HHMM.zip.
bool IsDefaultBackupName(const std::wstring& name) {
  const std::wstring start = Wide("Vantrelle备份-");
  if (!name.starts_with(start) || !name.ends_with(L".zip")) return false;
  std::wstring stamp = name.substr(start.size(), name.size() - start.size() - 4);
  if (stamp.size() != 13 || stamp[8] != L'-') return false;
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    if (i != 8 && !iswdigit(stamp[i])) return false;
  }
  return true;
}

// One run backs up, has 7z unpack the backup and sees a changed copy of it refused with
// Data untouched; after Data is lost, a second run restores it from the backup and works
// on what it restored: its entries, its contacts, its events, never written over by what
// it held before.
TEST(Backup, BackedUpUnpackedByAnotherToolAndRestoredIntoALostData) {
  ScratchProgramFolder folder(L"backup-restore");
  const Tree original = MakeData(folder);
  const std::filesystem::path backup = folder.Path() / L"backup.zip";
  {
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());
    std::wstring offered = BackUp(session, backup);
    EXPECT_TRUE(IsDefaultBackupName(offered)) << Utf8(offered);
    ASSERT_TRUE(std::filesystem::exists(backup));

    // 7z gives back every file of Data, byte for byte, under its name.
    const std::filesystem::path unpacked = folder.Path() / L"unpacked";
    std::string output = RunHostProgram("/usr/bin/7z", {"x", "-y", "-o" + UnixPathOf(unpacked), UnixPathOf(backup)});
    Tree fromSevenZip = FilesUnder(unpacked);
    for (const auto& [name, bytes] : original) {
      auto found = fromSevenZip.find(name);
      ASSERT_NE(found, fromSevenZip.end()) << Utf8(name) << "\n" << output;
      EXPECT_TRUE(found->second == bytes) << Utf8(name);
    }

    // One changed byte in a stored file's data: refused, and nothing is touched.
    std::string changed = ReadBytes(backup);
    std::size_t at = changed.find("the report");
    ASSERT_NE(at, std::string::npos) << "the container is stored, not compressed";
    changed[at] = 'T';
    const std::filesystem::path tampered = folder.Path() / L"tampered.zip";
    WriteBytes(tampered, changed);
    HWND refusal = StartRestore(session, tampered);
    ASSERT_NE(refusal, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
    std::wstring text = MessageBoxText(refusal);
    EXPECT_TRUE(text.starts_with(kRefused)) << Utf8(text);
    EXPECT_NE(text.find(L"work.dpg"), std::wstring::npos) << Utf8(text);
    Press(refusal, IDOK);
    session.Settle();
    EXPECT_EQ(FilesUnder(folder.Data()), original);
    std::vector<std::wstring> folders = FoldersIn(folder.Path());
    folders.erase(std::remove(folders.begin(), folders.end(), L"Tmp"), folders.end());
    EXPECT_EQ(folders, (std::vector<std::wstring>{L"Data", L"unpacked"}));
    EXPECT_EQ(Sorted(session.Entries()), Sorted({Wide("旅行"), L"work", Wide("空条目")}));
    ASSERT_TRUE(CloseAndQuit(session.Id(), session.Main()));
    ASSERT_TRUE(Ended(session.Id()));
  }

  std::filesystem::remove_all(folder.Data());
  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  EXPECT_TRUE(session.Entries().empty());
  EXPECT_TRUE(ContactsShown(session).empty());
  // The address book and, over it from the icon's menu, the notebook stay open over the
  // restore, which closes them as their own buttons do.
  session.Press(IDB_ADDRESS_BOOK);
  HWND book = WaitForDialogTitled(session.Id(), Wide("通讯录"));
  ASSERT_NE(book, nullptr);
  PostMessageW(session.Main(), WM_COMMAND, IDM_VIEW_NOTEBOOK, 0);
  HWND notebook = WaitForDialogTitled(session.Id(), Wide("记事本"));
  ASSERT_NE(notebook, nullptr);

  HWND question = StartRestore(session, backup);
  ASSERT_NE(question, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
  std::wstring asked = MessageBoxText(question);
  EXPECT_NE(asked.find(Wide("3 个条目、2 个联系人、1 件记事")), std::wstring::npos) << Utf8(asked);
  Press(question, IDYES);
  HWND done = WaitForMessageStarting(session.Id(), kRestoreDone);
  ASSERT_NE(done, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
  std::wstring movedTo = MessageBoxText(done).substr(kRestoreDone.size());
  EXPECT_FALSE(IsWindowVisible(book));
  EXPECT_FALSE(IsWindowVisible(notebook));
  Press(done, IDOK);
  session.Settle();

  // The Data the restore found (the empty one of this run) was moved aside whole.
  EXPECT_TRUE(std::filesystem::is_directory(movedTo)) << Utf8(movedTo);
  EXPECT_FALSE(FilesUnder(movedTo).count(L"work.dpg"));
  Tree restored = FilesUnder(folder.Data());
  for (const auto& [name, bytes] : original) {
    auto found = restored.find(name);
    ASSERT_NE(found, restored.end()) << Utf8(name);
    EXPECT_TRUE(found->second == bytes) << Utf8(name);
  }
  EXPECT_EQ(ReadContainer(folder.Data() / L"work.dpg").stamp, LocalStamp());

  // What the running program shows is what it read from the restored Data.
  EXPECT_FALSE(IsWindow(book));
  EXPECT_FALSE(IsWindow(notebook));
  EXPECT_EQ(Sorted(session.Entries()), Sorted({Wide("旅行"), L"work", Wide("空条目")}));
  EXPECT_EQ(ContactsShown(session), Sorted({Wide("张三"), Wide("李四")}));
  session.Search(Wide("旅行"));
  Rows rows = session.FileRows();
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(CloseAndQuit(session.Id(), session.Main()));
  ASSERT_TRUE(Ended(session.Id()));
  // The program's end saved the events it read again, not the empty notebook of before.
  FakeClock clock;
  DecodedEvents events = DecodeEventsFile(ReadBytes(folder.Data() / L"Events.dat"), MakeOwnerStamp(), clock);
  ASSERT_EQ(events.events.size(), 1u);
  EXPECT_EQ(events.events[0]->name, Cp936(Wide("牙医")));
  EXPECT_TRUE(ReadBytes(folder.Data() / L"AddresList.dat") == original.at(L"AddresList.dat"));
}

}  // namespace
}  // namespace folvane::e2e
