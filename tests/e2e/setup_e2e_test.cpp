#include <gtest/gtest.h>

#include "tests/e2e/driver.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resources/setup_resource_ids.h"
#include "tests/e2e/remote_controls.h"

// Setup.exe under Wine, used as a person would: the target folder lies on a drive D:
// that the test maps to a scratch folder, the desktop is the Wine prefix's own.
namespace folvane::e2e {
namespace {

const std::wstring kDefaultTarget = L"D:\\Brinmoor\\Folvane";
const std::wstring kInstalled = Wide("安装完成！");
const std::wstring kOnWindowsDrive = Wide("请勿将软件安装到系统路径！");
const std::wstring kFolderRefused = Wide("该目录不能安装本软件，请另外选择路径！");
const std::wstring kInstallFailed = Wide("安装失败！");
const std::wstring kProgramInUse = Wide("目标目录中的Folvane.exe正在运行，无法覆盖。请先完全退出该程序，再重新安装！");
const std::wstring kEndRunningProgram = Wide("Vantrelle 正在运行，是否关闭它并继续安装？");
const std::wstring kProgramQuits =
    Wide("程序将完全退出，您将不能接收到日程提醒的消息，如果您需要提醒功能，请重新启动软件。");
const std::wstring kDataKept = Wide("Vantrelle 已卸载。您的数据仍保留在：\n") + L"D:\\Brinmoor\\Folvane\\Data";
const std::wstring kNotInstalled = Wide("没有找到已安装的 Vantrelle。");
const std::wstring kUninstalled = Wide("Vantrelle 已卸载。");
const wchar_t kRegistrationKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrelle";

std::string BytesOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Utf8(const std::wstring& text) {
  int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// Removes a folder tree, read-only files included.
void RemoveTree(const std::filesystem::path& path) {
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(path, ignored);
}

std::filesystem::path DesktopFolder() {
  wchar_t folder[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE);
  return folder;
}

// A resource of Setup.exe, read from the file as data.
std::string SetupResource(const wchar_t* type, int id) {
  HMODULE setup = LoadLibraryExW((BuildFolder() / L"Setup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!setup) return {};
  std::string bytes;
  HRSRC found = FindResourceW(setup, MAKEINTRESOURCEW(id), type);
  HGLOBAL loaded = found ? LoadResource(setup, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data) bytes.assign(static_cast<const char*>(data), SizeofResource(setup, found));
  FreeLibrary(setup);
  return bytes;
}

// The program file that Setup.exe carries.
std::string EmbeddedProgram() { return SetupResource(L"DATA", IDR_PROGRAM_IMAGE); }

bool RegistrationExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistrationKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// A text value of the registration; "(missing)" when there is none of that name or type.
std::wstring RegisteredText(const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistrationKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return L"(no key)";
  wchar_t text[1024] = {};
  DWORD type = 0;
  DWORD size = sizeof text - sizeof(wchar_t);
  LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_SZ ? std::wstring(text) : L"(missing)";
}

// A DWORD value of the registration; -1 when there is none of that name or type.
long long RegisteredNumber(const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistrationKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD number = 0;
  DWORD type = 0;
  DWORD size = sizeof number;
  LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long long>(number) : -1;
}

// Every file below the folder with its bytes, by path relative to it.
std::map<std::wstring, std::string> TreeBytes(const std::filesystem::path& folder) {
  std::map<std::wstring, std::string> tree;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_regular_file()) tree[std::filesystem::relative(it->path(), folder).wstring()] = BytesOf(it->path());
  }
  return tree;
}

std::vector<std::wstring> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  std::error_code ignored;
  for (const auto& item : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(item.path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The fields of a shortcut as lnkinfo, a reader of the link format independent of
// Windows and Wine, prints them ("Description\t\t\t: Vantrelle").
std::map<std::string, std::string> LinkFields(const std::filesystem::path& link) {
  std::map<std::string, std::string> fields;
  std::string output = RunHostProgram("/usr/bin/lnkinfo", {UnixPathOf(link)});
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    start = end + 1;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::size_t nameBegin = line.find_first_not_of(" \t");
    std::size_t nameEnd = line.find_last_not_of(" \t", colon - 1);
    std::size_t valueBegin = line.find_first_not_of(" \t", colon + 1);
    if (nameBegin >= colon || nameEnd == std::string::npos) continue;
    fields[line.substr(nameBegin, nameEnd + 1 - nameBegin)] =
        valueBegin == std::string::npos ? "" : line.substr(valueBegin, line.find_last_not_of(" \t\r") + 1 - valueBegin);
  }
  return fields;
}

// A program named Setup.exe gets an elevation prompt on Windows unless its manifest asks
// for none; it declares DPI awareness as the main program does, and shows its icon.
TEST(SetupResources, ManifestAsksForNoElevationAndDeclaresDpiAwareness) {
  std::string manifest = SetupResource(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, 1);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>"),
            std::string::npos)
      << manifest;
  EXPECT_FALSE(SetupResource(MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, IDI_SETUP).empty());
}

// Drive D: mapped to a fresh scratch folder, and no shortcut on the desktop. File access
// through a new drive works at once; only the drive list needs a new Wine server.
class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driveFolder_ = BuildFolder() / L"e2e" / L"setup-drive-d";
    RemoveTree(driveFolder_);
    std::filesystem::create_directories(driveFolder_);
    wchar_t prefix[MAX_PATH * 2] = {};
    ASSERT_NE(GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH * 2), 0u) << "runs under Wine only";
    std::string drive = UnixPathOf(driveFolder_);
    ASSERT_FALSE(drive.empty());
    std::string mapping = Utf8(prefix) + "/dosdevices/d:";
    RunHostProgram("/bin/ln", {"-sfn", drive, mapping});
    ASSERT_TRUE(std::filesystem::is_directory(L"D:\\")) << "drive D: is not mapped by " << mapping;
    WriteBytes(L"D:\\mapped", "x");
    ASSERT_TRUE(std::filesystem::exists(driveFolder_ / L"mapped")) << "drive D: is not the scratch folder";
    std::filesystem::remove(driveFolder_ / L"mapped");
    std::filesystem::remove(Shortcut());
    RegDeleteTreeW(HKEY_CURRENT_USER, kRegistrationKey);
  }

  // The uninstaller's copies in the temporary folder go only at a restart of Windows,
  // which the test prefix never has.
  void TearDown() override {
    RemoveTree(driveFolder_);
    RegDeleteTreeW(HKEY_CURRENT_USER, kRegistrationKey);
    std::error_code ignored;
    for (const auto& item :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path(ignored), ignored)) {
      if (item.path().filename().wstring().starts_with(L"Vantrelle-uninstall-")) std::filesystem::remove(item, ignored);
    }
  }

  std::filesystem::path Drive() const { return driveFolder_; }
  std::filesystem::path ProgramFolder() const { return driveFolder_ / L"Brinmoor" / L"Folvane"; }
  std::filesystem::path InstalledProgram() const { return ProgramFolder() / L"Folvane.exe"; }
  std::filesystem::path Uninstaller() const { return ProgramFolder() / L"Uninstall.exe"; }
  static std::filesystem::path Shortcut() { return DesktopFolder() / L"Vantrelle.lnk"; }

  // Starts Setup.exe and waits for its dialog.
  HWND StartSetup(std::unique_ptr<RunningProgram>& setup) {
    setup = std::make_unique<RunningProgram>(BuildFolder() / L"Setup.exe", L"", BuildFolder());
    return WaitForDialogTitled(setup->Id(), Wide("Vantrelle安装"));
  }

  // Presses 安装 and answers the message that follows; false when it was another one.
  static bool InstallAnswering(const RunningProgram& setup, HWND dialog, const std::wstring& message) {
    Press(dialog, IDOK);
    return Answer(setup.Id(), message, IDOK);
  }

  // Installs into the default folder and waits for the installer to end.
  void InstallDefault() {
    std::unique_ptr<RunningProgram> setup;
    HWND dialog = StartSetup(setup);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(InstallAnswering(*setup, dialog, kInstalled)) << ShownMessageBoxes(setup->Id());
    ASSERT_TRUE(setup->WaitForExit());
  }

  // The installed program, started as the shortcut would start it, with its agreement
  // accepted; null when its main window did not come.
  HWND StartInstalledProgram(std::unique_ptr<RunningProgram>& program) {
    program = std::make_unique<RunningProgram>(InstalledProgram(), L"", ProgramFolder());
    return AcceptAgreementForMainWindow(*program);
  }

  // A Data folder of the user's own: a file with every byte value and one in a subfolder.
  std::map<std::wstring, std::string> MakeUserData() {
    std::filesystem::create_directories(ProgramFolder() / L"Data" / L"Sub");
    std::string everyByte;
    for (int value = 0; value < 256; ++value) everyByte += static_cast<char>(value);
    WriteBytes(ProgramFolder() / L"Data" / L"mine.dpg", everyByte);
    WriteBytes(ProgramFolder() / L"Data" / L"Sub" / L"note.txt", "kept");
    return TreeBytes(ProgramFolder() / L"Data");
  }

  // Starts the installed Uninstall.exe as the system's list of programs does, through
  // the drive it was installed on, and waits for its question.
  HWND StartUninstaller(std::unique_ptr<RunningProgram>& uninstaller) {
    uninstaller =
        std::make_unique<RunningProgram>(L"D:\\Brinmoor\\Folvane\\Uninstall.exe", L"", L"D:\\Brinmoor\\Folvane");
    return WaitForDialogTitled(uninstaller->Id(), Wide("Vantrelle卸载"));
  }

 private:
  std::filesystem::path driveFolder_;
};

TEST_F(SetupTest, TheDefaultFolderInstallsTheEmbeddedProgramAndItsShortcut) {
  std::unique_ptr<RunningProgram> setup;
  HWND dialog = StartSetup(setup);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ItemText(dialog, IDE_TARGET_FOLDER), kDefaultTarget);
  EXPECT_EQ(ItemText(dialog, IDB_CHANGE_FOLDER), Wide("更改目录"));
  EXPECT_EQ(ItemText(dialog, IDOK), Wide("安装"));
  EXPECT_EQ(ItemText(dialog, IDCANCEL), Wide("退出"));
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDE_TARGET_FOLDER), GWL_STYLE) & ES_READONLY);

  Press(dialog, IDOK);
  HWND done = WaitForMessageBox(setup->Id(), kInstalled);
  ASSERT_NE(done, nullptr) << ShownMessageBoxes(setup->Id());
  EXPECT_EQ(TextOf(done), L"Setup") << "message boxes carry the program's name";
  Press(done, IDOK);
  ASSERT_TRUE(setup->WaitForExit()) << "a finished install ends the installer";
  EXPECT_EQ(setup->ExitCode(), 0u);

  std::string program = BytesOf(InstalledProgram());
  std::string built = BytesOf(BuildFolder() / L"Folvane.exe");
  ASSERT_GT(built.size(), 100000u);
  EXPECT_TRUE(program == built) << "installed " << program.size() << " bytes, built " << built.size();
  EXPECT_TRUE(EmbeddedProgram() == built) << "Setup.exe carries another program than the one built";
  EXPECT_EQ(NamesIn(ProgramFolder()), (std::vector<std::wstring>{L"Folvane.exe", L"Uninstall.exe"}))
      << "no Data folder and nothing left over";
  std::string setupBytes = BytesOf(BuildFolder() / L"Setup.exe");
  EXPECT_TRUE(BytesOf(Uninstaller()) == setupBytes) << "the uninstaller is the installer's own file";

  // The registration, as the system's list of programs reads it.
  const std::wstring folder = L"D:\\Brinmoor\\Folvane";
  EXPECT_EQ(RegisteredText(L"DisplayName"), L"Vantrelle");
  EXPECT_EQ(RegisteredText(L"DisplayIcon"), folder + L"\\Folvane.exe");
  EXPECT_EQ(RegisteredText(L"DisplayVersion"), L"1.0.0");
  EXPECT_EQ(RegisteredText(L"Publisher"), L"Vantrelle");
  EXPECT_EQ(RegisteredText(L"InstallLocation"), folder);
  EXPECT_EQ(RegisteredText(L"UninstallString"), L"\"" + folder + L"\\Uninstall.exe\"");
  EXPECT_EQ(RegisteredText(L"QuietUninstallString"), L"\"" + folder + L"\\Uninstall.exe\" /S");
  EXPECT_EQ(RegisteredNumber(L"NoModify"), 1);
  EXPECT_EQ(RegisteredNumber(L"NoRepair"), 1);
  EXPECT_EQ(RegisteredNumber(L"EstimatedSize"),
            static_cast<long long>((built.size() + setupBytes.size() + 1023) / 1024));
  HKEY machineWide = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistrationKey, 0, KEY_READ, &machineWide), ERROR_SUCCESS)
      << "registered for the current user only";

  ASSERT_TRUE(std::filesystem::exists(Shortcut()));
  std::map<std::string, std::string> fields = LinkFields(Shortcut());
  EXPECT_EQ(fields["Local path"], "D:\\Brinmoor\\Folvane\\Folvane.exe");
  EXPECT_EQ(fields["Description"], "Vantrelle");
  EXPECT_EQ(fields["Working directory"], "D:\\Brinmoor\\Folvane");
  EXPECT_EQ(fields["Icon location"], "D:\\Brinmoor\\Folvane\\Folvane.exe");
  EXPECT_EQ(fields["Icon index"], "0");
  ASSERT_EQ(fields.count("Command line arguments"), 1u) << "arguments are set, and empty";
  EXPECT_EQ(fields["Command line arguments"], "");
}

TEST_F(SetupTest, TheShortcutStartsTheInstalledProgramInItsNewFolder) {
  std::unique_ptr<RunningProgram> setup;
  HWND dialog = StartSetup(setup);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(InstallAnswering(*setup, dialog, kInstalled)) << ShownMessageBoxes(setup->Id());
  ASSERT_TRUE(setup->WaitForExit());

  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof open;
  open.fMask = SEE_MASK_FLAG_NO_UI;
  std::wstring link = Shortcut().wstring();
  open.lpFile = link.c_str();
  open.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExW(&open));
  HWND agreement =
      WaitForAnyWindow([](HWND window) { return ClassOf(window) == L"#32770" && TextOf(window) == L"Dialog"; });
  ASSERT_NE(agreement, nullptr) << "the program did not start through its shortcut";
  DWORD processId = 0;
  GetWindowThreadProcessId(agreement, &processId);
  HANDLE program = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
  Press(agreement, IDOK);
  HWND main = WaitForWindowTitled(processId, L"Vantrelle");
  EXPECT_NE(main, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(InstalledProgram().parent_path() / L"Data"));
  if (main) {
    EXPECT_TRUE(CloseAndQuit(processId, main));
  }
  if (program) {
    if (WaitForSingleObject(program, 20000) != WAIT_OBJECT_0) TerminateProcess(program, 1);
    CloseHandle(program);
  }
}

TEST_F(SetupTest, ASecondInstallOverwritesTheProgramAndTheShortcutWithoutAsking) {
  std::filesystem::create_directories(InstalledProgram().parent_path());
  WriteBytes(InstalledProgram(), "an older program");
  WriteBytes(Shortcut(), "not a shortcut");

  std::unique_ptr<RunningProgram> setup;
  HWND dialog = StartSetup(setup);
  ASSERT_NE(dialog, nullptr);
  Press(dialog, IDOK);
  // The first message box to come is the last one: nothing asks before overwriting.
  HWND first = WaitForWindow(setup->Id(), [&](HWND window) {
    return window != dialog && ClassOf(window) == L"#32770" && !MessageBoxText(window).empty();
  });
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(MessageBoxText(first), kInstalled);
  Press(first, IDOK);
  ASSERT_TRUE(setup->WaitForExit());

  EXPECT_TRUE(BytesOf(InstalledProgram()) == BytesOf(BuildFolder() / L"Folvane.exe"));
  EXPECT_EQ(LinkFields(Shortcut())["Local path"], "D:\\Brinmoor\\Folvane\\Folvane.exe");
}

TEST_F(SetupTest, RefusesTheWindowsDriveAndALevelThatIsAFileThenStaysOpen) {
  std::filesystem::create_directories(Drive() / L"Upper");
  WriteBytes(Drive() / L"Upper" / L"Blocked", "a file where a folder should be");

  std::unique_ptr<RunningProgram> setup;
  HWND dialog = StartSetup(setup);
  ASSERT_NE(dialog, nullptr);
  struct Case {
    std::wstring target;
    std::wstring message;
  };
  for (const Case& c : {Case{L"C:\\Brinmoor\\Folvane", kOnWindowsDrive}, Case{L"c:\\Folvane", kOnWindowsDrive},
                        Case{L"D:\\Upper\\Blocked\\Folvane", kFolderRefused}}) {
    // The field takes no typing; the picker would put such a path there.
    SetItemText(dialog, IDE_TARGET_FOLDER, c.target);
    EXPECT_TRUE(InstallAnswering(*setup, dialog, c.message)) << ShownMessageBoxes(setup->Id());
    EXPECT_TRUE(setup->Running() && IsWindowVisible(dialog)) << "the dialog stays for another folder";
  }
  EXPECT_FALSE(std::filesystem::exists(L"C:\\Brinmoor"));
  EXPECT_FALSE(std::filesystem::exists(L"C:\\Folvane"));
  EXPECT_EQ(BytesOf(Drive() / L"Upper" / L"Blocked"), "a file where a folder should be");
  EXPECT_FALSE(std::filesystem::exists(Shortcut()));

  Press(dialog, IDCANCEL);
  EXPECT_TRUE(setup->WaitForExit());
}

// A program file that cannot be replaced stays byte for byte, whether it is read-only or
// the installed program runs; after the program ended, the install goes through.
TEST_F(SetupTest, AProgramFileThatCannotBeReplacedStaysAsItWas) {
  std::filesystem::create_directories(InstalledProgram().parent_path());
  const std::string readOnlyProgram = "a read-only program";
  WriteBytes(InstalledProgram(), readOnlyProgram);
  SetFileAttributesW(InstalledProgram().c_str(), FILE_ATTRIBUTE_READONLY);

  std::unique_ptr<RunningProgram> setup;
  HWND dialog = StartSetup(setup);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(InstallAnswering(*setup, dialog, kInstallFailed)) << ShownMessageBoxes(setup->Id());
  EXPECT_EQ(BytesOf(InstalledProgram()), readOnlyProgram);

  // Another real program stands in for the installed one, so that its bytes differ
  // from those that Setup.exe carries.
  SetFileAttributesW(InstalledProgram().c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(CopyFileW((BuildFolder() / L"wait_for_window.exe").c_str(), InstalledProgram().c_str(), FALSE));
  const std::string runningProgram = BytesOf(InstalledProgram());
  {
    RunningProgram running(InstalledProgram(), L"NoSuchWindow 60", InstalledProgram().parent_path());
    ASSERT_TRUE(running.Running());
    // No: nothing is said and nothing changes. Yes: no program window answers the quit,
    // so the file stays held and the installer says so.
    Press(dialog, IDOK);
    EXPECT_TRUE(Answer(setup->Id(), kEndRunningProgram, IDNO)) << ShownMessageBoxes(setup->Id());
    EXPECT_TRUE(BytesOf(InstalledProgram()) == runningProgram);
    Press(dialog, IDOK);
    EXPECT_TRUE(Answer(setup->Id(), kEndRunningProgram, IDYES)) << ShownMessageBoxes(setup->Id());
    EXPECT_TRUE(Answer(setup->Id(), kProgramInUse, IDOK)) << ShownMessageBoxes(setup->Id());
    EXPECT_TRUE(running.Running());
    EXPECT_TRUE(BytesOf(InstalledProgram()) == runningProgram);
    EXPECT_FALSE(std::filesystem::exists(Shortcut()));
    EXPECT_FALSE(RegistrationExists());
  }

  EXPECT_EQ(NamesIn(ProgramFolder()), std::vector<std::wstring>{L"Folvane.exe"})
      << "nothing is left beside the program";

  EXPECT_TRUE(InstallAnswering(*setup, dialog, kInstalled)) << ShownMessageBoxes(setup->Id());
  EXPECT_TRUE(setup->WaitForExit());
  EXPECT_TRUE(BytesOf(InstalledProgram()) == BytesOf(BuildFolder() / L"Folvane.exe"));
}

TEST_F(SetupTest, CancellingTheFolderPickerLeavesTheField) {
  std::unique_ptr<RunningProgram> setup;
  HWND dialog = StartSetup(setup);
  ASSERT_NE(dialog, nullptr);
  Press(dialog, IDB_CHANGE_FOLDER);
  HWND picker =
      WaitForWindow(setup->Id(), [&](HWND window) { return window != dialog && ClassOf(window) == L"#32770"; });
  ASSERT_NE(picker, nullptr);
  Press(picker, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); }));
  EXPECT_EQ(ItemText(dialog, IDE_TARGET_FOLDER), kDefaultTarget);
  Press(dialog, IDCANCEL);
  EXPECT_TRUE(setup->WaitForExit());
}

// Picks a folder in the shell's picker by the texts of its tree, from the desktop down;
// false when one of them is not there.
bool PickFolder(const RunningProgram& setup, HWND dialog, const std::vector<std::wstring>& texts) {
  Press(dialog, IDB_CHANGE_FOLDER);
  HWND picker =
      WaitForWindow(setup.Id(), [&](HWND window) { return window != dialog && ClassOf(window) == L"#32770"; });
  HWND tree = picker ? FindWindowExW(picker, nullptr, L"SysTreeView32", nullptr) : nullptr;
  if (!tree) return false;
  HTREEITEM item = TVI_ROOT;
  for (const std::wstring& text : texts) {
    HTREEITEM parent = item;
    item = FindTreeViewChild(tree, parent,
                             [&](const std::wstring& shown) { return shown.find(text) != std::wstring::npos; });
    if (!item) {
      std::wstring shown;
      for (const std::wstring& child : TreeViewChildTexts(tree, parent)) shown += L"[" + child + L"] ";
      ADD_FAILURE() << "no " << Cp936(text) << " among " << Cp936(shown);
      Press(picker, IDCANCEL);
      return false;
    }
  }
  SelectTreeViewItem(tree, item);
  Press(picker, IDOK);
  return WaitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); });
}

// The picker's choice gets the program's own folder inside, a drive's root too; the
// install then refuses the Windows drive that the choice lies on.
TEST_F(SetupTest, APickedFolderGetsTheProgramFolderInside) {
  std::unique_ptr<RunningProgram> setup;
  HWND dialog = StartSetup(setup);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(PickFolder(*setup, dialog, {L"Desktop", L"My Computer", L"C:"}));
  EXPECT_EQ(ItemText(dialog, IDE_TARGET_FOLDER), L"C:\\Folvane");
  ASSERT_TRUE(PickFolder(*setup, dialog, {L"Desktop", L"My Computer", L"C:", L"users"}));
  EXPECT_EQ(ItemText(dialog, IDE_TARGET_FOLDER), L"C:\\users\\Folvane");
  EXPECT_TRUE(InstallAnswering(*setup, dialog, kOnWindowsDrive)) << ShownMessageBoxes(setup->Id());
  EXPECT_FALSE(std::filesystem::exists(L"C:\\users\\Folvane"));
  Press(dialog, IDCANCEL);
  EXPECT_TRUE(setup->WaitForExit());
}

// An install over the running program ends it through its own quit, with its own
// goodbye, and replaces the file; the user's data stays byte for byte.
TEST_F(SetupTest, AnInstallOverTheRunningProgramEndsItAndKeepsData) {
  ASSERT_NO_FATAL_FAILURE(InstallDefault());
  // An older build in its place: the program with bytes after its end, which still runs.
  const std::string built = BytesOf(BuildFolder() / L"Folvane.exe");
  WriteBytes(InstalledProgram(), built + std::string(4096, 'o'));
  std::unique_ptr<RunningProgram> program;
  ASSERT_NE(StartInstalledProgram(program), nullptr);
  const std::map<std::wstring, std::string> data = MakeUserData();

  std::unique_ptr<RunningProgram> setup;
  HWND dialog = StartSetup(setup);
  ASSERT_NE(dialog, nullptr);
  Press(dialog, IDOK);
  ASSERT_TRUE(Answer(setup->Id(), kEndRunningProgram, IDYES)) << ShownMessageBoxes(setup->Id());
  ASSERT_TRUE(Answer(program->Id(), kProgramQuits, IDOK)) << ShownMessageBoxes(program->Id());
  EXPECT_TRUE(program->WaitForExit());
  ASSERT_TRUE(Answer(setup->Id(), kInstalled, IDOK)) << ShownMessageBoxes(setup->Id());
  EXPECT_TRUE(setup->WaitForExit());

  EXPECT_TRUE(BytesOf(InstalledProgram()) == built) << "the new program is in place";
  std::map<std::wstring, std::string> after = TreeBytes(ProgramFolder() / L"Data");
  // The program's own quit writes its notebook; nothing else in Data changes.
  after.erase(L"Events.dat");
  EXPECT_EQ(after, data);
  EXPECT_TRUE(RegistrationExists());
}

// Uninstall.exe asks once, with the data box off: the program, its shortcut and its
// registration go, the message names the data that stays, and the uninstaller's own
// file goes once it has ended.
TEST_F(SetupTest, UninstallRemovesTheProgramAndKeepsData) {
  ASSERT_NO_FATAL_FAILURE(InstallDefault());
  const std::map<std::wstring, std::string> data = MakeUserData();
  ASSERT_TRUE(std::filesystem::exists(Shortcut()));
  ASSERT_TRUE(RegistrationExists());

  std::unique_ptr<RunningProgram> uninstaller;
  HWND dialog = StartUninstaller(uninstaller);
  ASSERT_NE(dialog, nullptr) << ShownMessageBoxes(uninstaller->Id());
  EXPECT_EQ(ItemText(dialog, IDC_REMOVE_DATA), Wide("同时删除我的数据（Data 文件夹）"));
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_REMOVE_DATA), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(ItemText(dialog, IDT_UNINSTALL_FOLDER), L"D:\\Brinmoor\\Folvane");
  EXPECT_EQ(ItemText(dialog, IDOK), Wide("卸载"));
  Press(dialog, IDOK);
  EXPECT_TRUE(Answer(uninstaller->Id(), kDataKept, IDOK)) << ShownMessageBoxes(uninstaller->Id());
  ASSERT_TRUE(uninstaller->WaitForExit());
  EXPECT_EQ(uninstaller->ExitCode(), 0u);

  // The copy that removes the uninstaller tries the program folder right after it, and
  // a listing that meets that try finds nothing: the names are read once it is over.
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(Uninstaller()); }));
  std::vector<std::wstring> names;
  EXPECT_TRUE(WaitUntil([&] {
    names = NamesIn(ProgramFolder());
    return names == std::vector<std::wstring>{L"Data"};
  })) << names.size()
      << " names, the first " << Cp936(names.empty() ? L"" : names[0]);
  EXPECT_EQ(TreeBytes(ProgramFolder() / L"Data"), data);
  EXPECT_FALSE(std::filesystem::exists(Shortcut()));
  EXPECT_FALSE(RegistrationExists());
}

// With the box ticked a second question names the data folder: No changes nothing and
// leaves the question open; Yes ends the running program and removes everything, the
// program folder included.
TEST_F(SetupTest, UninstallWithTheBoxTickedRemovesDataAfterTheSecondQuestion) {
  ASSERT_NO_FATAL_FAILURE(InstallDefault());
  std::unique_ptr<RunningProgram> program;
  ASSERT_NE(StartInstalledProgram(program), nullptr);
  const std::map<std::wstring, std::string> data = MakeUserData();

  std::filesystem::create_directories(ProgramFolder() / L"Tmp" / L"trip");
  WriteBytes(ProgramFolder() / L"Tmp" / L"trip" / L"copy.txt", "copy");
  std::size_t dataBytes = 0;
  for (const auto& [name, bytes] : data) dataBytes += bytes.size();
  // A link inside Data to a folder elsewhere adds nothing to its size. It goes before
  // the data is looked at again, which would follow it.
  const std::filesystem::path outside = BuildFolder() / L"e2e" / L"setup-outside";
  RemoveTree(outside);
  std::filesystem::create_directories(outside);
  WriteBytes(outside / L"big.bin", std::string(5000, 'b'));
  const std::string link = UnixPathOf(ProgramFolder() / L"Data") + "/Linked";
  RunHostProgram("/bin/ln", {"-sfn", UnixPathOf(outside), link});
  const DWORD linked = GetFileAttributesW((ProgramFolder() / L"Data" / L"Linked").c_str());
  ASSERT_TRUE(linked != INVALID_FILE_ATTRIBUTES && (linked & FILE_ATTRIBUTE_REPARSE_POINT));
  const std::wstring kRemoveDataQuestion =
      Wide("将永久删除以下文件夹及其中的所有文件：\n") + L"D:\\Brinmoor\\Folvane\\Data（" + std::to_wstring(dataBytes) +
      Wide(" 字节）\n") + L"D:\\Brinmoor\\Folvane\\Tmp" + Wide("（4 字节）\n是否继续？");

  std::unique_ptr<RunningProgram> uninstaller;
  HWND dialog = StartUninstaller(uninstaller);
  ASSERT_NE(dialog, nullptr) << ShownMessageBoxes(uninstaller->Id());
  SendMessageW(GetDlgItem(dialog, IDC_REMOVE_DATA), BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_REMOVE_DATA), BM_GETCHECK, 0, 0), BST_CHECKED);
  Press(dialog, IDOK);
  EXPECT_TRUE(Answer(uninstaller->Id(), kRemoveDataQuestion, IDNO)) << ShownMessageBoxes(uninstaller->Id());
  RunHostProgram("/bin/rm", {link});
  EXPECT_EQ(BytesOf(outside / L"big.bin"), std::string(5000, 'b'));
  EXPECT_TRUE(uninstaller->Running() && IsWindowVisible(dialog));
  EXPECT_TRUE(program->Running());
  EXPECT_TRUE(std::filesystem::exists(InstalledProgram()));
  EXPECT_TRUE(RegistrationExists());
  EXPECT_EQ(TreeBytes(ProgramFolder() / L"Data"), data);

  Press(dialog, IDOK);
  EXPECT_TRUE(Answer(uninstaller->Id(), kRemoveDataQuestion, IDYES)) << ShownMessageBoxes(uninstaller->Id());
  EXPECT_TRUE(Answer(program->Id(), kProgramQuits, IDOK)) << ShownMessageBoxes(program->Id());
  EXPECT_TRUE(program->WaitForExit());
  EXPECT_TRUE(Answer(uninstaller->Id(), kUninstalled, IDOK)) << ShownMessageBoxes(uninstaller->Id());
  ASSERT_TRUE(uninstaller->WaitForExit());
  EXPECT_EQ(uninstaller->ExitCode(), 0u);

  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(ProgramFolder()); }))
      << "left: " << Cp936(NamesIn(ProgramFolder()).empty() ? L"" : NamesIn(ProgramFolder())[0]);
  EXPECT_TRUE(std::filesystem::is_directory(Drive() / L"Brinmoor")) << "only the program's own folder goes";
  EXPECT_FALSE(std::filesystem::exists(Shortcut()));
  EXPECT_FALSE(RegistrationExists());
}

// /S asks nothing and keeps Data; a running program makes it fail with nothing removed.
// Setup.exe /uninstall finds the program through its registration.
TEST_F(SetupTest, ASilentUninstallAsksNothingAndKeepsData) {
  ASSERT_NO_FATAL_FAILURE(InstallDefault());
  {
    std::unique_ptr<RunningProgram> program;
    HWND main = StartInstalledProgram(program);
    ASSERT_NE(main, nullptr);
    RunningProgram refused(L"D:\\Brinmoor\\Folvane\\Uninstall.exe", L"/S", L"D:\\Brinmoor\\Folvane");
    ASSERT_TRUE(refused.WaitForExit()) << ShownMessageBoxes(refused.Id());
    EXPECT_EQ(refused.ExitCode(), 1u);
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(std::filesystem::exists(InstalledProgram()));
    EXPECT_TRUE(std::filesystem::exists(Shortcut()));
    EXPECT_TRUE(RegistrationExists());
    ASSERT_TRUE(CloseAndQuit(program->Id(), main));
    ASSERT_TRUE(program->WaitForExit());
  }
  const std::map<std::wstring, std::string> data = MakeUserData();

  RunningProgram silent(BuildFolder() / L"Setup.exe", L"/uninstall /S", BuildFolder());
  ASSERT_TRUE(silent.WaitForExit()) << ShownMessageBoxes(silent.Id());
  EXPECT_EQ(silent.ExitCode(), 0u);
  EXPECT_EQ(NamesIn(ProgramFolder()), std::vector<std::wstring>{L"Data"});
  EXPECT_EQ(TreeBytes(ProgramFolder() / L"Data"), data);
  EXPECT_FALSE(std::filesystem::exists(Shortcut()));
  EXPECT_FALSE(RegistrationExists());

  RunningProgram nothingLeft(BuildFolder() / L"Setup.exe", L"/uninstall /S", BuildFolder());
  ASSERT_TRUE(nothingLeft.WaitForExit()) << ShownMessageBoxes(nothingLeft.Id());
  EXPECT_EQ(nothingLeft.ExitCode(), 1u) << "nothing registered to uninstall";
}

// Any program of the user can change the registration. Setup.exe /uninstall pointed at
// a folder without this program, only someone's Data or another program's Folvane.exe,
// finds no installed copy and removes nothing, the registration included.
TEST_F(SetupTest, ARegisteredFolderWithoutTheProgramIsNotUninstalled) {
  const std::filesystem::path elsewhere = Drive() / L"Elsewhere";
  std::filesystem::create_directories(elsewhere / L"Data" / L"Sub");
  WriteBytes(elsewhere / L"Data" / L"mine.dpg", "DPG2 not the program's");
  WriteBytes(elsewhere / L"Data" / L"Sub" / L"note.txt", "kept");
  std::filesystem::create_directories(elsewhere / L"Tmp");
  WriteBytes(elsewhere / L"Tmp" / L"copy.txt", "kept too");
  const std::wstring location = L"D:\\Elsewhere";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRegistrationKey, L"InstallLocation", REG_SZ, location.c_str(),
                            static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  const std::map<std::wstring, std::string> before = TreeBytes(elsewhere);

  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"only Data", [] {}},
      {"another program's Folvane.exe",
       [&] { std::filesystem::copy_file(BuildFolder() / L"Setup.exe", elsewhere / L"Folvane.exe"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const std::map<std::wstring, std::string> arranged = TreeBytes(elsewhere);
    RunningProgram asked(BuildFolder() / L"Setup.exe", L"/uninstall", BuildFolder());
    EXPECT_TRUE(Answer(asked.Id(), kNotInstalled, IDOK)) << ShownMessageBoxes(asked.Id());
    ASSERT_TRUE(asked.WaitForExit()) << ShownMessageBoxes(asked.Id());
    EXPECT_EQ(asked.ExitCode(), 1u);

    RunningProgram silent(BuildFolder() / L"Setup.exe", L"/uninstall /S", BuildFolder());
    ASSERT_TRUE(silent.WaitForExit()) << ShownMessageBoxes(silent.Id());
    EXPECT_EQ(silent.ExitCode(), 1u);

    EXPECT_EQ(TreeBytes(elsewhere), arranged);
    EXPECT_EQ(RegisteredText(L"InstallLocation"), location);
  }
  std::filesystem::remove(elsewhere / L"Folvane.exe");
  EXPECT_EQ(TreeBytes(elsewhere), before);
}

}  // namespace
}  // namespace folvane::e2e
