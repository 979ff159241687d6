#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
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

// An archive encrypted through the password dialog of the real program, then looked at
// from outside: what its files give away, what a restart, a lock, a new password, the
// recovery code and a damaged file do, and the way back to plain files.
namespace folvane::e2e {
namespace {

constexpr Duration kConversion = 90s;

const std::wstring kPassword = Wide("Ab密码9");
const std::wstring kNewPassword = Wide("新的Pass2");
const std::wstring kChanged = Wide("密码修改成功！");
const std::wstring kDecryptQuestion =
    Wide("取消密码后，全部资料将解密，变回不加密的普通文件，任何拿到 Data 文件夹的人都能读取。确定要取消密码吗？");
const std::wstring kQuitQuestion = Wide("你确定要完全退出么？这将使您无法收到事件提醒！");
const std::string kCodeAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

using Tree = std::map<std::wstring, std::string>;  // Data-relative name, bytes

std::string Utf8(const std::wstring& text) {
  int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::string Utf16(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::wstring Folded(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

struct FixtureFile {
  std::wstring name;
  std::string data;
  std::uint64_t writeTime = 0;
};

struct FixtureEntry {
  std::wstring name;
  std::vector<FixtureFile> files;
};

// Every name and text is long enough that it cannot turn up by chance in sealed bytes,
// and occurs nowhere else in the archive. The first entry is much the largest file of
// Data, which is how the damage test finds its sealed container.
const std::vector<FixtureEntry>& Entries() {
  static const std::vector<FixtureEntry> entries{
      {Wide("青岛旅行手记"),
       {{Wide("海边行程安排.txt"), Cp936(Wide("乘坐早班渡轮前往灵山岛\r\n")), UtcTime(2021, 7, 8, 9, 10, 11)},
        {L"harbour-panorama.bin", BinaryBytes(150'000), UtcTime(2021, 7, 9, 6, 5, 4)}}},
      {L"Kestrel ledger",
       {{L"quarterly-figures.csv", "Zanzibar-Quokka,4711,0815\r\n", UtcTime(2022, 1, 2, 3, 4, 5)},
        {Wide("报税单据清单.txt"), "Marmalade umbrella receipts", UtcTime(2022, 2, 3, 4, 5, 6)}}},
  };
  return entries;
}

std::vector<std::wstring> EntryNames() {
  std::vector<std::wstring> names;
  for (const FixtureEntry& entry : Entries()) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<Contact> Contacts() {
  Contact first = NewContact(Cp936(Wide("欧阳明远")));
  first.fields[0].value = "+86 139 0755 1234";
  first.fields[5].value = "mingyuan.ouyang@example.org";
  Contact second = NewContact("Penelope Vasquez-Ortiz");
  second.fields[1].value = Cp936(Wide("青岛市崂山区海尔路一号"));
  return {first, second};
}

std::unique_ptr<NoteEvent> Event(const std::wstring& name, const std::wstring& content) {
  auto event = std::make_unique<NoteEvent>();
  FakeClock clock;
  AssignEvent(*event, Cp936(name), Cp936(content), {2099, 3, 4, 9, 0}, {2099, 3, 4, 10, 0}, kWholePeriod, 60000, 0,
              clock);
  event->remind = false;
  return event;
}

const std::vector<std::pair<std::wstring, std::wstring>>& EventTexts() {
  static const std::vector<std::pair<std::wstring, std::wstring>> texts{
      {Wide("复诊口腔医院"), Wide("带上医保卡和上次的片子")},
      {L"Quarterly Zanzibar review", L"bring the Quokka figures"},
  };
  return texts;
}

std::string LocalStamp() {
  OwnerStamp stamp = MakeOwnerStamp();
  return std::string(stamp.begin(), stamp.end());
}

std::filesystem::path ContainerPath(const ScratchProgramFolder& folder, const FixtureEntry& entry) {
  return folder.Data() / (entry.name + L".dpg");
}

void WritePlainArchive(const ScratchProgramFolder& folder) {
  std::filesystem::create_directories(folder.Data());
  for (const FixtureEntry& entry : Entries()) {
    std::vector<StoredFile> files;
    for (const FixtureFile& file : entry.files)
      files.push_back(MakeStoredFile(Cp936(file.name), file.data, file.writeTime));
    WriteBytes(ContainerPath(folder, entry), ContainerBytes(LocalStamp(), files));
  }
  WriteBytes(folder.Data() / L"AddresList.dat", EncodeAddressBook(Contacts(), MakeOwnerStamp()));
  EventList events;
  for (const auto& [name, content] : EventTexts()) events.Append(Event(name, content));
  WriteBytes(folder.Data() / L"Events.dat", EncodeEventsFile(MakeOwnerStamp(), events));
}

// What no file of an encrypted Data may hold: each stored file's bytes, and every name
// and text of the fixture in code page 936, UTF-8 and UTF-16. "stored" marks the form in
// which the plain archive holds it inside a file (the entries' names are file names there).
struct Secret {
  std::string bytes;
  bool stored = false;
};

std::map<std::string, Secret> Secrets() {
  std::map<std::string, Secret> secrets;
  auto text = [&](const std::string& what, const std::wstring& value, bool stored) {
    secrets[what + " (code page 936)"] = {Cp936(value), stored};
    secrets[what + " (UTF-8)"] = {Utf8(value), false};
    secrets[what + " (UTF-16)"] = {Utf16(value), false};
  };
  for (const FixtureEntry& entry : Entries()) {
    text("entry " + Utf8(entry.name), entry.name, false);
    for (const FixtureFile& file : entry.files) {
      text("file name " + Utf8(file.name), file.name, true);
      secrets["bytes of " + Utf8(file.name)] = {file.data, true};
    }
  }
  for (const Contact& contact : Contacts()) {
    text("contact " + Utf8(FromCp936(contact.name)), FromCp936(contact.name), true);
    for (const ContactField& field : contact.fields) {
      if (!field.value.empty()) text("contact field " + Utf8(FromCp936(field.value)), FromCp936(field.value), true);
    }
  }
  for (const auto& [name, content] : EventTexts()) {
    text("event " + Utf8(name), name, true);
    text("event content " + Utf8(content), content, true);
  }
  return secrets;
}

Tree FilesUnder(const std::filesystem::path& folder) {
  Tree tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) tree[std::filesystem::relative(item.path(), folder).wstring()] = ReadBytes(item.path());
  }
  return tree;
}

// Every secret that some file under Data holds, and every file whose name holds an
// entry's name: "where: what".
std::vector<std::string> Leaks(const std::filesystem::path& data) {
  std::vector<std::string> leaks;
  const std::map<std::string, Secret> secrets = Secrets();
  for (const auto& [name, bytes] : FilesUnder(data)) {
    for (const auto& [what, secret] : secrets) {
      if (bytes.find(secret.bytes) != std::string::npos) leaks.push_back(Utf8(name) + ": " + what);
    }
    for (const FixtureEntry& entry : Entries()) {
      if (Folded(name).find(Folded(entry.name)) != std::wstring::npos) {
        leaks.push_back(Utf8(name) + ": the name of entry " + Utf8(entry.name));
      }
    }
  }
  return leaks;
}

bool IsSealedName(const std::wstring& name) {
  if (name.size() != 36 || !name.ends_with(L".fvs")) return false;
  return std::all_of(name.begin(), name.end() - 4, [](wchar_t c) { return std::iswxdigit(c) && !std::iswupper(c); });
}

// The files of an encrypted Data: the two key headers, the two copies of the names
// index and sealed files, nothing in the clear; a sealed file for each entry, the
// address book and the notebook at least.
void ExpectEncryptedLayout(const std::filesystem::path& data) {
  const Tree files = FilesUnder(data);
  std::size_t sealed = 0;
  for (const auto& [name, bytes] : files) {
    if (IsSealedName(name)) {
      ++sealed;
    } else {
      EXPECT_TRUE(name == L"Key.fvk" || name == L"Key-2.fvk" || name == L"Names.fvn" || name == L"Names-2.fvn")
          << Utf8(name);
    }
  }
  for (const wchar_t* name : {L"Key.fvk", L"Key-2.fvk", L"Names.fvn", L"Names-2.fvn"}) {
    EXPECT_TRUE(files.count(name)) << Utf8(name) << " is missing";
  }
  EXPECT_GE(sealed, Entries().size() + 2);
}

Tree SealedFiles(const std::filesystem::path& data) {
  Tree sealed;
  for (auto& [name, bytes] : FilesUnder(data)) {
    if (name.ends_with(L".fvs")) sealed[name] = bytes;
  }
  return sealed;
}

// The recovery code as shown: groups of the alphabet without look-alikes, together at
// least 128 bits.
void ExpectRecoveryCodeShape(const std::wstring& code) {
  std::string letters;
  for (wchar_t c : code) {
    if (c == L'-') continue;
    EXPECT_NE(kCodeAlphabet.find(static_cast<char>(c)), std::string::npos) << Utf8(code);
    letters += static_cast<char>(c);
  }
  EXPECT_GE(letters.size() * 5, 128u) << Utf8(code);
}

// As the user would copy it from paper: small letters, blanks between the groups.
std::wstring AsTypedFromPaper(std::wstring code) {
  for (wchar_t& c : code) c = c == L'-' ? L' ' : static_cast<wchar_t>(std::towlower(c));
  return code;
}

bool IsDialogTitled(HWND window, const std::wstring& title) {
  return ClassOf(window) == L"#32770" && TextOf(window) == title;
}

HWND WaitForLogin(DWORD processId, Duration timeout = kPatience) {
  return WaitForDialogTitled(processId, Wide("登陆"), timeout);
}

HWND OpenPasswordDialog(const ArchiveSession& session) {
  session.Press(IDB_PASSWORD);
  return WaitForDialogTitled(session.Id(), Wide("修改密码"));
}

// Quits from the icon's menu, which asks nothing of Tmp; false when the program runs on.
bool Quit(ArchiveSession& session) {
  PostMessageW(session.Main(), WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  if (!Answer(session.Id(), kQuitQuestion, IDYES)) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, session.Id());
  if (!process) return true;
  bool ended = WaitForSingleObject(process, static_cast<DWORD>(kPatience.count())) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

Rows RowsOf(const FixtureEntry& entry) {
  Rows rows;
  for (const FixtureFile& file : entry.files) {
    const std::size_t dot = file.name.rfind(L'.');
    rows.push_back({file.name, dot == std::wstring::npos ? L"" : file.name.substr(dot + 1),
                    FileListTime(file.writeTime), std::to_wstring((file.data.size() + 1023) / 1024) + L" KB"});
  }
  return rows;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// What the running program shows: every entry with its files, every contact with its
// fields, every event with its text.
void ExpectShownAsWritten(ArchiveSession& session) {
  EXPECT_EQ(Sorted(session.Entries()), EntryNames());
  for (const FixtureEntry& entry : Entries()) {
    session.Search(entry.name);
    EXPECT_TRUE(Becomes([&] { return session.FileRows(); }, RowsOf(entry)))
        << Utf8(entry.name) << ": " << Utf8(ShownMessageBoxes(session.Id()));
  }
  session.Search(L"");

  session.Press(IDB_ADDRESS_BOOK);
  HWND book = WaitForDialogTitled(session.Id(), Wide("通讯录"));
  ASSERT_NE(book, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
  const std::vector<Contact> contacts = Contacts();
  Rows names;
  for (const Contact& contact : contacts) names.push_back({FromCp936(contact.name)});
  EXPECT_EQ(ListViewRows(GetDlgItem(book, IDL_CONTACTS), 1), names);
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    SelectListViewRow(GetDlgItem(book, IDL_CONTACTS), static_cast<int>(i));
    Press(book, IDOK);
    HWND contact = WaitForDialogTitled(session.Id(), Wide("联系人"));
    ASSERT_NE(contact, nullptr);
    Rows fields;
    for (const ContactField& field : contacts[i].fields)
      fields.push_back({FromCp936(field.key), FromCp936(field.value)});
    EXPECT_EQ(ListViewRows(GetDlgItem(contact, IDL_CONTACT_FIELDS), 2), fields);
    Press(contact, IDCANCEL);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(contact); }));
  }
  Press(book, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(book); }));

  session.Press(IDB_NOTEBOOK);
  HWND notebook = WaitForDialogTitled(session.Id(), Wide("记事本"));
  ASSERT_NE(notebook, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
  Rows events;
  for (const auto& [name, content] : EventTexts()) events.push_back({name, content});
  EXPECT_EQ(ListViewRows(GetDlgItem(notebook, IDL_EVENTS), 2), events);
  Press(notebook, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(notebook); }));
  EXPECT_TRUE(session.Settle());
}

class EncryptedArchive : public testing::Test {
 protected:
  // The plain fixture archive in a program folder of this name; the scan of its files
  // must find every secret, or the scan of the encrypted archive would prove nothing.
  std::unique_ptr<ScratchProgramFolder> MakeFolder(const std::wstring& name) {
    auto folder = std::make_unique<ScratchProgramFolder>(name);
    WritePlainArchive(*folder);
    const std::vector<std::string> plain = Leaks(folder->Data());
    auto found = [&](const std::string& what) {
      return std::any_of(plain.begin(), plain.end(), [&](const std::string& leak) { return leak.ends_with(what); });
    };
    for (const auto& [what, secret] : Secrets()) {
      EXPECT_TRUE(!secret.stored || found(what)) << "the scan misses " << what;
    }
    for (const FixtureEntry& entry : Entries()) {
      EXPECT_TRUE(found("the name of entry " + Utf8(entry.name))) << "the scan misses the file name of an entry";
    }
    return folder;
  }

  // Sets the password with "加密全部资料" ticked, as it is by default, and waits for the
  // conversion; returns the recovery code that the dialog "恢复码" showed once, after
  // "我已记下".
  std::wstring Encrypt(ArchiveSession& session) {
    HWND dialog = OpenPasswordDialog(session);
    if (!dialog) return L"no password dialog";
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_ENCRYPT_ALL), BM_GETCHECK, 0, 0), BST_CHECKED)
        << "encryption is offered ticked";
    SetItemText(dialog, IDE_NEW_PASSWORD, kPassword);
    SetItemText(dialog, IDE_REPEAT_PASSWORD, kPassword);
    Press(dialog, IDOK);
    EXPECT_TRUE(Answer(session.Id(), kChanged, IDOK)) << Utf8(ShownMessageBoxes(session.Id()));
    HWND shown = WaitForDialogTitled(session.Id(), Wide("恢复码"), kConversion);
    if (!shown) return L"no recovery code shown: " + ShownMessageBoxes(session.Id());
    HWND edit = GetDlgItem(shown, IDE_RECOVERY_CODE_SHOWN);
    EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY, ES_READONLY);
    EXPECT_EQ(ItemText(shown, IDOK), Wide("我已记下"));
    const std::wstring code = ItemText(shown, IDE_RECOVERY_CODE_SHOWN);
    Press(shown, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(shown); }));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(session.Settle());
    return code;
  }

  // Starts the program with a plain archive, encrypts it and quits.
  std::wstring EncryptAndQuit(const ScratchProgramFolder& folder) {
    ArchiveSession session(folder);
    if (!session.Started()) return L"not started";
    const std::wstring code = Encrypt(session);
    EXPECT_TRUE(Quit(session)) << Utf8(ShownMessageBoxes(session.Id()));
    return code;
  }
};

class Encryption : public EncryptedArchive {};

// Nothing of the fixture is readable in Data or in its file names; a wrong password opens
// nothing, the right one shows every entry, file, contact and event as before, and an
// exported entry is a plain container.
TEST_F(Encryption, DataGivesNothingAwayAndTheRightPasswordShowsEverything) {
  auto folder = MakeFolder(L"encryption-hidden");
  const std::wstring code = EncryptAndQuit(*folder);
  ExpectRecoveryCodeShape(code);

  EXPECT_EQ(Leaks(folder->Data()), std::vector<std::string>{});
  ExpectEncryptedLayout(folder->Data());
  EXPECT_FALSE(std::filesystem::exists(folder->Data() / L"Pass")) << "the key header is the check";

  {
    RunningProgram program(folder->Program(), L"", folder->Path());
    HWND login = WaitForLogin(program.Id());
    ASSERT_NE(login, nullptr) << Utf8(ShownMessageBoxes(program.Id()));
    SetItemText(login, IDE_LOGIN_PASSWORD, kPassword + L"x");
    Press(login, IDOK);
    ASSERT_TRUE(Answer(program.Id(), Wide("密码错误！"), IDCANCEL));
    ASSERT_TRUE(Answer(program.Id(), Wide("密码未验证，程序将退出！"), IDOK));
    EXPECT_TRUE(program.WaitForExit());
    EXPECT_EQ(program.ExitCode(), 0u);
  }
  EXPECT_EQ(Leaks(folder->Data()), std::vector<std::string>{}) << "after a wrong password";
  ArchiveSession session(*folder, kPassword);
  EXPECT_EQ(WaitForDialogTitled(session.Id(), Wide("恢复码"), 0ms), nullptr) << "the code is shown once only";
  ASSERT_TRUE(session.Started()) << Utf8(ShownMessageBoxes(session.Id()));
  ExpectShownAsWritten(session);

  // An exported entry is the plain container, and the user is told so.
  const FixtureEntry& exported = Entries()[1];
  const std::filesystem::path copy = folder->Path() / L"exported.dpg";
  session.Search(exported.name);
  ASSERT_TRUE(Becomes([&] { return session.FileRows().size(); }, exported.files.size()));
  session.Press(IDB_EXPORT_ENTRY);
  HWND save = WaitForFileDialog(session.Id());
  ASSERT_NE(save, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
  ChooseInFileDialog(save, copy.wstring());
  EXPECT_TRUE(Answer(session.Id(), Wide("导出的文件没有加密，请妥善保管。"), IDOK))
      << Utf8(ShownMessageBoxes(session.Id()));
  const Container container = ReadContainer(copy);
  EXPECT_TRUE(container.wellFormed);
  ASSERT_EQ(container.files.size(), exported.files.size());
  for (std::size_t i = 0; i < exported.files.size(); ++i) {
    EXPECT_EQ(container.files[i].name, Cp936(exported.files[i].name));
    EXPECT_TRUE(container.files[i].data == exported.files[i].data) << Utf8(exported.files[i].name);
  }
  EXPECT_TRUE(Quit(session));
  EXPECT_EQ(Leaks(folder->Data()), std::vector<std::string>{}) << "after a run that wrote the notebook";
}

// "锁定" closes every window over the main window and empties its lists; "显示主界面"
// asks for the password before anything shows. A new password changes no sealed file.
TEST_F(Encryption, LockAsksForThePasswordAgainAndANewPasswordRewritesNoSealedFile) {
  auto folder = MakeFolder(L"encryption-lock");
  EncryptAndQuit(*folder);
  {
    ArchiveSession session(*folder, kPassword);
    ASSERT_TRUE(session.Started()) << Utf8(ShownMessageBoxes(session.Id()));
    ASSERT_EQ(Sorted(session.Entries()), EntryNames());
    session.Press(IDB_NOTEBOOK);
    HWND notebook = WaitForDialogTitled(session.Id(), Wide("记事本"));
    ASSERT_NE(notebook, nullptr);

    PostMessageW(session.Main(), WM_COMMAND, IDM_LOCK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(session.Main()); }));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(notebook); })) << "the notebook stays open over the lock";
    EXPECT_TRUE(session.Entries().empty()) << "the names stay shown while locked";

    PostMessageW(session.Main(), WM_COMMAND, IDM_SHOW_MAIN_WINDOW, 0);
    HWND login = WaitForLogin(session.Id());
    ASSERT_NE(login, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
    EXPECT_FALSE(IsWindowVisible(session.Main())) << "shown before the password";
    SetItemText(login, IDE_LOGIN_PASSWORD, kPassword);
    Press(login, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(session.Main()) != FALSE; }));
    EXPECT_TRUE(Becomes([&] { return Sorted(session.Entries()); }, EntryNames()));

    const Tree sealed = SealedFiles(folder->Data());
    ASSERT_GE(sealed.size(), Entries().size() + 2);
    const std::string header = ReadBytes(folder->Data() / L"Key.fvk");
    HWND dialog = OpenPasswordDialog(session);
    ASSERT_NE(dialog, nullptr);
    SetItemText(dialog, IDE_OLD_PASSWORD, kPassword);
    SetItemText(dialog, IDE_NEW_PASSWORD, kNewPassword);
    SetItemText(dialog, IDE_REPEAT_PASSWORD, kNewPassword);
    Press(dialog, IDOK);
    ASSERT_TRUE(Answer(session.Id(), kChanged, IDOK)) << Utf8(ShownMessageBoxes(session.Id()));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(WaitForDialogTitled(session.Id(), Wide("恢复码"), 1s), nullptr) << "a new code without new keys";
    EXPECT_TRUE(SealedFiles(folder->Data()) == sealed) << "a sealed file was rewritten or is gone";
    EXPECT_NE(ReadBytes(folder->Data() / L"Key.fvk"), header);
    EXPECT_TRUE(Quit(session));
  }
  ArchiveSession session(*folder, kNewPassword);
  ASSERT_TRUE(session.Started()) << Utf8(ShownMessageBoxes(session.Id()));
  EXPECT_EQ(Sorted(session.Entries()), EntryNames());
  EXPECT_TRUE(Quit(session));
}

class EncryptionRecovery : public EncryptedArchive {};

// "忘记密码…": the code from the dialog "恢复码" and a new password open the archive, and
// the new password opens it from then on. Then one flipped byte in one sealed container:
// that entry reports the damage with its name, the other opens.
TEST_F(EncryptionRecovery, TheCodeReplacesAForgottenPasswordAndADamagedEntryIsTheOnlyOneLost) {
  auto folder = MakeFolder(L"encryption-recovery");
  const std::wstring code = EncryptAndQuit(*folder);
  {
    RunningProgram program(folder->Program(), L"", folder->Path());
    HWND login = WaitForLogin(program.Id());
    ASSERT_NE(login, nullptr) << Utf8(ShownMessageBoxes(program.Id()));
    EXPECT_NE(GetDlgItem(login, IDB_FORGOT_PASSWORD), nullptr);
    Press(login, IDB_FORGOT_PASSWORD);
    HWND recovery = WaitForDialogTitled(program.Id(), Wide("使用恢复码"));
    ASSERT_NE(recovery, nullptr) << Utf8(ShownMessageBoxes(program.Id()));
    SetItemText(recovery, IDE_RECOVERY_CODE_TYPED, AsTypedFromPaper(code));
    Press(recovery, IDOK);
    HWND newPassword = WaitForDialogTitled(program.Id(), Wide("设置新密码"));
    ASSERT_NE(newPassword, nullptr) << Utf8(ShownMessageBoxes(program.Id()));
    SetItemText(newPassword, IDE_NEW_PASSWORD, kNewPassword);
    SetItemText(newPassword, IDE_REPEAT_PASSWORD, kNewPassword);
    Press(newPassword, IDOK);
    ASSERT_TRUE(Answer(program.Id(), kChanged, IDOK)) << Utf8(ShownMessageBoxes(program.Id()));
    HWND main = AcceptAgreementForMainWindow(program);
    ASSERT_NE(main, nullptr) << Utf8(ShownMessageBoxes(program.Id()));
    EXPECT_EQ(Sorted(ListBoxItems(GetDlgItem(main, IDL_ENTRIES))), EntryNames());
    PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
    EXPECT_TRUE(Answer(program.Id(), kQuitQuestion, IDYES));
    EXPECT_TRUE(program.WaitForExit());
  }

  // The largest sealed file is the first entry's container; its byte 1000 lies in the
  // sealed text of its first chunk, which the opening of the entry reads.
  const Tree sealed = SealedFiles(folder->Data());
  auto largest = std::max_element(sealed.begin(), sealed.end(),
                                  [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
  ASSERT_NE(largest, sealed.end());
  ASSERT_GT(largest->second.size(), Entries()[0].files[1].data.size());
  std::string flipped = largest->second;
  flipped[1000] = static_cast<char>(flipped[1000] ^ 0x20);
  WriteBytes(folder->Data() / largest->first, flipped);

  ArchiveSession session(*folder, kNewPassword);
  ASSERT_TRUE(session.Started()) << Utf8(ShownMessageBoxes(session.Id()));
  EXPECT_EQ(Sorted(session.Entries()), EntryNames());
  const FixtureEntry& damaged = Entries()[0];
  session.Search(damaged.name);
  HWND report = WaitForMessageBox(session.Id(), Wide("条目“") + damaged.name + Wide("”已损坏，无法打开。"));
  ASSERT_NE(report, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
  Press(report, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(report); }));
  EXPECT_TRUE(session.FileRows().empty());

  const FixtureEntry& whole = Entries()[1];
  session.Search(whole.name);
  EXPECT_TRUE(Becomes([&] { return session.FileRows(); }, RowsOf(whole)));
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
  EXPECT_TRUE(Quit(session));
}

// "取消密码" asks first, then gives back the plain containers, address book and notebook,
// each file with its last-write time, and no password is asked at the next start.
TEST_F(EncryptionRecovery, RemovingThePasswordGivesThePlainFilesBack) {
  auto folder = MakeFolder(L"encryption-removed");
  std::map<std::wstring, std::uint64_t> times;
  for (const FixtureEntry& entry : Entries()) times[entry.name] = LastWriteTime(ContainerPath(*folder, entry));
  {
    ArchiveSession session(*folder);
    ASSERT_TRUE(session.Started());
    Encrypt(session);
    ASSERT_FALSE(std::filesystem::exists(ContainerPath(*folder, Entries()[0])));

    HWND dialog = OpenPasswordDialog(session);
    ASSERT_NE(dialog, nullptr);
    SetItemText(dialog, IDE_OLD_PASSWORD, kPassword);
    Press(dialog, IDB_REMOVE_PASSWORD);
    HWND question = WaitForMessageBox(session.Id(), kDecryptQuestion);
    ASSERT_NE(question, nullptr) << Utf8(ShownMessageBoxes(session.Id()));
    Press(question, IDYES);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    // The decryption is done once the plain archive is in place and the old one gone.
    const std::filesystem::path unconverted = folder->Path() / L"Data-unconverted";
    EXPECT_TRUE(WaitUntil(
        [&] {
          return !std::filesystem::exists(folder->Data() / L"Key.fvk") && !std::filesystem::exists(unconverted) &&
                 std::filesystem::exists(ContainerPath(*folder, Entries()[0]));
        },
        kConversion))
        << Utf8(ShownMessageBoxes(session.Id()));
    EXPECT_TRUE(session.Settle());
    EXPECT_TRUE(Becomes([&] { return Sorted(session.Entries()); }, EntryNames()))
        << Utf8(ShownMessageBoxes(session.Id()));
    EXPECT_TRUE(Quit(session));
  }

  std::vector<std::wstring> names;
  for (const auto& item : std::filesystem::directory_iterator(folder->Data())) names.push_back(item.path().filename());
  std::vector<std::wstring> expected{L"AddresList.dat", L"Events.dat"};
  for (const FixtureEntry& entry : Entries()) expected.push_back(entry.name + L".dpg");
  EXPECT_EQ(Sorted(names), Sorted(expected)) << "no key header, index or sealed file is left, and no Pass";

  for (const FixtureEntry& entry : Entries()) {
    const Container container = ReadContainer(ContainerPath(*folder, entry));
    EXPECT_TRUE(container.wellFormed) << Utf8(entry.name);
    EXPECT_EQ(container.stamp, LocalStamp());
    ASSERT_EQ(container.files.size(), entry.files.size()) << Utf8(entry.name);
    for (std::size_t i = 0; i < entry.files.size(); ++i) {
      EXPECT_EQ(container.files[i].name, Cp936(entry.files[i].name));
      EXPECT_TRUE(container.files[i].data == entry.files[i].data) << Utf8(entry.files[i].name);
      EXPECT_EQ(container.files[i].writeTime, entry.files[i].writeTime);
    }
    EXPECT_EQ(LastWriteTime(ContainerPath(*folder, entry)), times[entry.name]) << Utf8(entry.name);
  }
  const DecodedAddressBook book = DecodeAddressBook(ReadBytes(folder->Data() / L"AddresList.dat"), MakeOwnerStamp());
  EXPECT_EQ(book.outcome, AddressBookRead::Whole);
  const std::vector<Contact> contacts = Contacts();
  ASSERT_EQ(book.contacts.size(), contacts.size());
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    EXPECT_EQ(book.contacts[i].name, contacts[i].name);
    for (std::size_t j = 0; j < contacts[i].fields.size(); ++j) {
      EXPECT_EQ(book.contacts[i].fields.at(j).value, contacts[i].fields[j].value);
    }
  }
  FakeClock clock;
  const DecodedEvents events = DecodeEventsFile(ReadBytes(folder->Data() / L"Events.dat"), MakeOwnerStamp(), clock);
  ASSERT_EQ(events.events.size(), EventTexts().size());
  for (std::size_t i = 0; i < EventTexts().size(); ++i) {
    EXPECT_EQ(events.events[i]->name, Cp936(EventTexts()[i].first));
    EXPECT_EQ(events.events[i]->content, Cp936(EventTexts()[i].second));
  }

  RunningProgram program(folder->Program(), L"", folder->Path());
  bool loginSeen = false;
  HWND agreement = WaitForWindow(program.Id(), [&](HWND window) {
    if (IsDialogTitled(window, Wide("登陆"))) loginSeen = true;
    return IsDialogTitled(window, L"Dialog");
  });
  ASSERT_NE(agreement, nullptr);
  EXPECT_FALSE(loginSeen) << "a removed password is not asked for";
  Press(agreement, IDCANCEL);
  EXPECT_TRUE(program.WaitForExit());
}

}  // namespace
}  // namespace folvane::e2e
