#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/address_book_file.h"
#include "notebook/events_file.h"
#include "resources/resource_ids.h"
#include "system/clock.h"
#include "system/owner_stamp.h"
#include "tests/e2e/archive_session.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"

// The ends that come from outside the program (Setup's quit during the start, the
// Windows session's end) and files that another program holds: nothing the user has
// confirmed or edited may be lost by them.
namespace folvane::e2e {
namespace {

const std::wstring kQuitQuestion = Wide("你确定要完全退出么？这将使您无法收到事件提醒！");
const std::wstring kCannotOpenBook =
    Wide("通讯录现在无法打开，文件可能正被其他程序使用。通讯录文件保持原样，请稍后再试。");
const std::wstring kCannotReadNotebook =
    Wide("记事本数据现在无法读取，文件可能正被其他程序使用。文件保持原样，打开记事本时将再次读取。");
const std::wstring kBookLost = Wide("上次注销或关机时，通讯录未能保存，当时已确认的联系人可能没有写入文件。");

constexpr std::uint64_t kStoredTime = 129438076290000000ull;
constexpr std::uint64_t kEditedTime = 132223104000000000ull;
const std::string kFirstText = "first line\r\n";
const std::string kEditedText = "first line\r\nedited before the program ended\r\n";

std::filesystem::path CopyOfNotesA(const ScratchProgramFolder& folder) {
  return folder.Path() / L"Tmp" / L"notes" / L"a.txt";
}

// The entry "notes" and a changed copy of its a.txt, as an earlier run that ended with
// the file still open leaves them.
void LeaveAChangedCopy(const ScratchProgramFolder& folder) {
  WriteBytes(folder.Data() / L"notes.dpg",
             ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", kFirstText, kStoredTime)}));
  std::filesystem::create_directories(CopyOfNotesA(folder).parent_path());
  WriteBytes(CopyOfNotesA(folder), kEditedText);
  ASSERT_TRUE(SetLastWriteTime(CopyOfNotesA(folder), kEditedTime));
}

// Windows may end the process as soon as the session's end has been told: so does the
// test, the hard way.
void EndTheSession(const ArchiveSession& session) {
  DWORD_PTR answer = 0;
  ASSERT_TRUE(
      SendMessageTimeoutW(session.Main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer));
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
  ASSERT_TRUE(
      SendMessageTimeoutW(session.Main(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer));
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box") << "a box would hold the log-off up";
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, session.Id());
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(TerminateProcess(process, 1));
  EXPECT_EQ(WaitForSingleObject(process, static_cast<DWORD>(kPatience.count())), WAIT_OBJECT_0);
  CloseHandle(process);
}

std::vector<std::string> StoredNames(const std::filesystem::path& file) {
  DecodedAddressBook decoded = DecodeAddressBook(ReadBytes(file), MakeOwnerStamp());
  std::vector<std::string> names;
  if (decoded.outcome != AddressBookRead::Whole) return {"not a whole address book"};
  for (const Contact& contact : decoded.contacts) names.push_back(contact.name);
  return names;
}

std::filesystem::path AddressBookOf(const ScratchProgramFolder& folder) { return folder.Data() / L"AddresList.dat"; }

void StoreContacts(const ScratchProgramFolder& folder, const std::vector<std::string>& names) {
  std::vector<Contact> contacts;
  for (const std::string& name : names) contacts.push_back(NewContact(name));
  std::filesystem::create_directories(folder.Data());
  WriteBytes(AddressBookOf(folder), EncodeAddressBook(contacts, MakeOwnerStamp()));
}

HWND OpenAddressBook(const ArchiveSession& session) {
  session.Press(IDB_ADDRESS_BOOK);
  return WaitForDialogTitled(session.Id(), Wide("通讯录"));
}

// "添加联系人", a name and "保存": the contact is confirmed into the open book.
bool AddContact(DWORD processId, HWND book, const std::wstring& name) {
  Press(book, IDB_ADD_CONTACT);
  HWND contact = WaitForDialogTitled(processId, Wide("联系人"));
  if (!contact) return false;
  SetItemText(contact, IDE_CONTACT_NAME, name);
  Press(contact, IDB_MODIFY_CONTACT);
  return WaitUntil([&] { return !IsWindow(contact); });
}

// A message box of the process whose text starts so; null on time-out.
HWND WaitForMessageStarting(DWORD processId, const std::wstring& start) {
  return WaitForWindow(processId, [&](HWND window) {
    return ClassOf(window) == L"#32770" && MessageBoxText(window).starts_with(start);
  });
}

// Another program holding a file without sharing, as a sync or backup tool may.
HANDLE HoldWithoutSharing(const std::filesystem::path& file) {
  return CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

std::vector<std::wstring> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    names.push_back(item.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

// Presses OK on every message box of the program (titled with its name) until none
// comes for a while; the texts they showed.
std::vector<std::wstring> DismissMessageBoxes(DWORD processId) {
  std::vector<std::wstring> texts;
  auto isMessageBox = [](HWND window) { return ClassOf(window) == L"#32770" && TextOf(window) == L"Folvane"; };
  while (HWND box = WaitForWindow(processId, isMessageBox, 2s)) {
    texts.push_back(MessageBoxText(box));
    Press(box, IDOK);
    if (!WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); })) break;
  }
  return texts;
}

// Setup's upgrade and uninstall post 完全退出 as soon as a window titled "Vantrelle"
// exists, which is before the agreement; so may a close from outside, or the menu's
// quit. Each ends the program, and the changed copy that nobody was asked about yet is
// offered at the next start.
TEST(QuitDuringStartUp, EndsWithoutTouchingTmpAndTheCopyIsOfferedNextTime) {
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    bool asks;
  };
  const Case cases[] = {
      {"Setup's 完全退出", WM_COMMAND, MAKEWPARAM(IDB_EXIT_COMPLETELY, BN_CLICKED), false},
      {"a close from outside", WM_CLOSE, 0, false},
      {"the menu's quit", WM_COMMAND, IDM_EXIT_COMPLETELY, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchProgramFolder folder(L"quit-during-start");
    LeaveAChangedCopy(folder);
    {
      RunningProgram program(folder.Program(), L"", folder.Path());
      ASSERT_NE(WaitForDialogTitled(program.Id(), L"Dialog"), nullptr);
      HWND main = FindMainWindow(program.Id());
      ASSERT_NE(main, nullptr) << "the window has its title behind the agreement";
      PostMessageW(main, c.message, c.wParam, 0);
      if (c.asks) {
        EXPECT_TRUE(Answer(program.Id(), kQuitQuestion, IDYES));
      }
      EXPECT_TRUE(program.WaitForExit()) << ShownMessageBoxes(program.Id());
    }
    EXPECT_EQ(ReadBytes(CopyOfNotesA(folder)), kEditedText);

    RunningProgram program(folder.Program(), L"", folder.Path());
    HWND offer = AgreeAndWaitForLeftCopies(program);
    ASSERT_NE(offer, nullptr) << ShownMessageBoxes(program.Id());
    Press(offer, IDOK);
    HWND main = WaitForWindowTitled(program.Id(), L"Vantrelle");
    ASSERT_NE(main, nullptr);
    const Container stored = ReadContainer(folder.Data() / L"notes.dpg");
    ASSERT_NE(stored.Find("a.txt"), nullptr);
    EXPECT_TRUE(stored.Find("a.txt")->data == kEditedText);
    PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
    EXPECT_TRUE(Answer(program.Id(), kQuitQuestion, IDYES));
    EXPECT_TRUE(program.WaitForExit());
  }
}

// A quit that arrives while the offer's window is open does not cut the offer short or
// take its place: the user's choice still decides, and then the program ends
// without its window ever showing.
TEST(QuitDuringStartUp, TheOfferStillTakesTheAnswerAndThenTheProgramEnds) {
  ScratchProgramFolder folder(L"quit-during-offer");
  LeaveAChangedCopy(folder);
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND offer = AgreeAndWaitForLeftCopies(program);
  ASSERT_NE(offer, nullptr) << ShownMessageBoxes(program.Id());
  HWND main = FindMainWindow(program.Id());
  ASSERT_NE(main, nullptr);
  // Sent rather than posted as Setup does, so that it has been handled when the call
  // returns.
  DWORD_PTR handled = 0;
  ASSERT_TRUE(SendMessageTimeoutW(main, WM_COMMAND, MAKEWPARAM(IDB_EXIT_COMPLETELY, BN_CLICKED), 0, SMTO_NORMAL, 10000,
                                  &handled));
  EXPECT_TRUE(IsWindow(offer) && IsWindowVisible(offer)) << "the offer stays until it is answered";
  EXPECT_EQ(ReadBytes(CopyOfNotesA(folder)), kEditedText);
  Press(offer, IDOK);
  EXPECT_TRUE(program.WaitForExit()) << ShownMessageBoxes(program.Id());
  const Container stored = ReadContainer(folder.Data() / L"notes.dpg");
  ASSERT_NE(stored.Find("a.txt"), nullptr);
  EXPECT_TRUE(stored.Find("a.txt")->data == kEditedText);
}

// At log-off the open address book writes what it holds: the contact confirmed in it
// is in the file although the book never closed, beside the one it was opened with.
TEST(SessionEnd, TheOpenAddressBookWritesItsConfirmedContacts) {
  ScratchProgramFolder folder(L"session-end-book");
  StoreContacts(folder, {"stored"});
  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  HWND book = OpenAddressBook(session);
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(AddContact(session.Id(), book, Wide("王五")));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(StoredNames(AddressBookOf(folder)), std::vector<std::string>{"stored"}) << "nothing written before";

  EndTheSession(session);
  EXPECT_EQ(StoredNames(AddressBookOf(folder)), (std::vector<std::string>{"stored", Cp936(Wide("王五"))}));
  EXPECT_FALSE(std::filesystem::exists(folder.Data() / L"AddresList.dat.unsaved"));
}

// When the write fails at log-off, no box holds it up; the next start says so, once.
TEST(SessionEnd, AFailedWriteIsToldAtTheNextStart) {
  ScratchProgramFolder folder(L"session-end-failed");
  StoreContacts(folder, {"stored"});
  const std::string before = ReadBytes(AddressBookOf(folder));
  // The new file goes in beside the old one under this name: a folder there stops it.
  std::filesystem::create_directories(folder.Data() / L"AddresList.dat.new");
  {
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());
    HWND book = OpenAddressBook(session);
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(AddContact(session.Id(), book, Wide("王五")));
    EndTheSession(session);
  }
  EXPECT_EQ(ReadBytes(AddressBookOf(folder)), before);
  std::filesystem::remove(folder.Data() / L"AddresList.dat.new");

  for (bool told : {true, false}) {
    RunningProgram program(folder.Program(), L"", folder.Path());
    if (told) {
      EXPECT_TRUE(Answer(program.Id(), kBookLost, IDOK)) << ShownMessageBoxes(program.Id());
    }
    HWND agreement = WaitForDialogTitled(program.Id(), L"Dialog");
    ASSERT_NE(agreement, nullptr);
    EXPECT_EQ(ShownMessageBoxes(program.Id()), L"no message box");
    Press(agreement, IDCANCEL);
    EXPECT_TRUE(program.WaitForExit());
  }
}

// Another program (a sync or backup tool) holds the book without sharing as it opens:
// the user is told why, the book does not open over it, and the file is byte for byte
// what it was, with nothing put aside. Once the file is free, the book opens with it.
TEST(FilesInUse, AnAddressBookHeldByAnotherProgramIsNeitherEmptiedNorMoved) {
  ScratchProgramFolder folder(L"book-in-use");
  StoreContacts(folder, {"stored"});
  const std::string before = ReadBytes(AddressBookOf(folder));
  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  {
    HANDLE held = HoldWithoutSharing(AddressBookOf(folder));
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    session.Press(IDB_ADDRESS_BOOK);
    HWND box = WaitForMessageStarting(session.Id(), kCannotOpenBook);
    ASSERT_NE(box, nullptr) << ShownMessageBoxes(session.Id());
    EXPECT_NE(MessageBoxText(box).find(L"Data/AddresList.dat\r\n"), std::wstring::npos) << "the file, then the reason";
    Press(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    ASSERT_TRUE(session.Settle());
    for (HWND window : WindowsOf(session.Id())) EXPECT_NE(TextOf(window), Wide("通讯录")) << "the book opened";
    CloseHandle(held);
  }
  EXPECT_EQ(ReadBytes(AddressBookOf(folder)), before);
  std::vector<std::wstring> names;
  for (const auto& item : std::filesystem::directory_iterator(folder.Data()))
    names.push_back(item.path().filename().wstring());
  EXPECT_EQ(names, std::vector<std::wstring>{L"AddresList.dat"});

  HWND book = OpenAddressBook(session);
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(AddContact(session.Id(), book, Wide("王五")));
  Press(book, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(book); }));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(StoredNames(AddressBookOf(folder)), (std::vector<std::string>{"stored", Cp936(Wide("王五"))}));
  EXPECT_FALSE(std::filesystem::exists(folder.Data() / L"AddresList.dat.refused"));
  EXPECT_TRUE(CloseAndQuit(session.Id(), session.Main()));
}

// The notebook's file held as the program starts: the user is told, the notebook does
// not open while the file stays held, and once it is free the notebook opens with the
// stored event. The file is never replaced by an empty notebook nor put aside.
TEST(FilesInUse, ANotebookHeldAtTheStartIsReadWhenTheNotebookOpens) {
  ScratchProgramFolder folder(L"notebook-in-use");
  std::filesystem::create_directories(folder.Data());
  const std::filesystem::path file = folder.Data() / L"Events.dat";
  EventList events;
  auto event = std::make_unique<NoteEvent>();
  AssignEvent(*event, "held", "", {2099, 1, 1, 8, 0}, {2099, 1, 1, 9, 0}, kWholePeriod, 60000, 0, SystemClock());
  event->remind = false;
  events.Append(std::move(event));
  WriteBytes(file, EncodeEventsFile(MakeOwnerStamp(), events));
  const std::string before = ReadBytes(file);

  HANDLE held = HoldWithoutSharing(file);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND box = WaitForMessageStarting(program.Id(), kCannotReadNotebook);
  ASSERT_NE(box, nullptr) << ShownMessageBoxes(program.Id());
  EXPECT_NE(MessageBoxText(box).find(L"Data/Events.dat\r\n"), std::wstring::npos) << "the file, then the reason";
  Press(box, IDOK);
  HWND main = AcceptAgreementForMainWindow(program);
  ASSERT_NE(main, nullptr);
  Press(main, IDB_NOTEBOOK);
  box = WaitForMessageStarting(program.Id(), kCannotReadNotebook);
  ASSERT_NE(box, nullptr) << "tried again when the notebook was asked for";
  Press(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  EXPECT_EQ(WaitForDialogTitled(program.Id(), Wide("记事本"), 2s), nullptr) << "the notebook opened";
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(file), before);

  Press(main, IDB_NOTEBOOK);
  HWND notebook = WaitForDialogTitled(program.Id(), Wide("记事本"));
  ASSERT_NE(notebook, nullptr) << ShownMessageBoxes(program.Id());
  std::vector<std::vector<std::wstring>> rows = ListViewRows(GetDlgItem(notebook, IDL_EVENTS), 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], L"held");
  Press(notebook, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(notebook); }));
  PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  EXPECT_TRUE(Answer(program.Id(), kQuitQuestion, IDYES));
  EXPECT_TRUE(program.WaitForExit());
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(NamesIn(folder.Data()), std::vector<std::wstring>{L"Events.dat"});
}

// An entry's container held by another program: opening it, importing into it and
// closing the program leave it byte for byte as it was, under its own name.
TEST(FilesInUse, AContainerHeldByAnotherProgramIsNeitherReplacedNorMoved) {
  ScratchProgramFolder folder(L"container-in-use");
  std::filesystem::create_directories(folder.Data());
  const std::filesystem::path container = folder.Data() / L"held.dpg";
  WriteBytes(container, ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", kFirstText, kStoredTime)}));
  const std::string before = ReadBytes(container);
  const std::filesystem::path imports = folder.Path() / L"imports";
  std::filesystem::create_directories(imports);
  WriteBytes(imports / L"b.txt", "b");

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  HANDLE held = HoldWithoutSharing(container);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  session.Search(L"held");
  EXPECT_FALSE(DismissMessageBoxes(session.Id()).empty()) << "the entry cannot be opened, and the user is told";
  session.Press(IDB_IMPORT_FILES);
  if (HWND dialog = WaitForFileDialog(session.Id(), 3s)) {
    ChooseFilesInOpenDialog(dialog, imports.wstring(), {L"b.txt"});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  }
  DismissMessageBoxes(session.Id());
  ASSERT_TRUE(session.Settle());
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(container), before);

  EXPECT_TRUE(CloseAndQuit(session.Id(), session.Main())) << ShownMessageBoxes(session.Id());
  EXPECT_EQ(ReadBytes(container), before);
  // The notebook's write at the end may still be under way.
  auto namesBesideTheNotebook = [&] {
    std::vector<std::wstring> names = NamesIn(folder.Data());
    std::erase(names, L"Events.dat");
    return names;
  };
  EXPECT_TRUE(Becomes(namesBesideTheNotebook, std::vector<std::wstring>{L"held.dpg"}));
}

}  // namespace
}  // namespace folvane::e2e
