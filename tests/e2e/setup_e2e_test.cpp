#include <gtest/gtest.h>

#include "tests/e2e/driver.h"

#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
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

// The Linux path of a Windows path, as Wine maps it.
std::string UnixPathOf(const std::filesystem::path& path) {
  using Convert = char*(CDECL*)(const wchar_t*);
  auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* unixPath = convert(path.c_str());
  if (!unixPath) return {};
  std::string result = unixPath;
  HeapFree(GetProcessHeap(), 0, unixPath);
  return result;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

// Runs a Linux program and returns what it wrote. Wine starts a Linux program as it is,
// without a process to wait for, so a shell gives the output its name only once the
// program has ended, and the test waits for that name.
std::string RunHostProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::filesystem::path folder = BuildFolder() / L"e2e";
  std::filesystem::path done = folder / L"host-program.out";
  std::filesystem::remove(done);
  std::string script = ShellQuoted(program);
  for (const std::string& argument : arguments) {
    script += ' ';
    script += ShellQuoted(argument);
  }
  std::string partial = UnixPathOf(folder / L"host-program.part");
  script += " >";
  script += ShellQuoted(partial);
  script += " 2>&1; mv ";
  script += ShellQuoted(partial);
  script += " ";
  script += ShellQuoted(UnixPathOf(done));
  std::wstring commandLine = L"/bin/sh -c \"" + Wide(script) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return {};
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!WaitUntil([&] { return std::filesystem::exists(done); }, 30s)) return {};
  return BytesOf(done);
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
  }

  void TearDown() override { RemoveTree(driveFolder_); }

  std::filesystem::path Drive() const { return driveFolder_; }
  std::filesystem::path InstalledProgram() const { return driveFolder_ / L"Brinmoor" / L"Folvane" / L"Folvane.exe"; }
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
  std::vector<std::wstring> installedFolder;
  for (const auto& item : std::filesystem::directory_iterator(InstalledProgram().parent_path())) {
    installedFolder.push_back(item.path().filename().wstring());
  }
  EXPECT_EQ(installedFolder, std::vector<std::wstring>{L"Folvane.exe"}) << "no Data folder and nothing left over";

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
    EXPECT_TRUE(InstallAnswering(*setup, dialog, kProgramInUse)) << ShownMessageBoxes(setup->Id());
    EXPECT_TRUE(BytesOf(InstalledProgram()) == runningProgram);
    EXPECT_FALSE(std::filesystem::exists(Shortcut()));
  }

  std::vector<std::wstring> left;
  for (const auto& item : std::filesystem::directory_iterator(InstalledProgram().parent_path())) {
    left.push_back(item.path().filename().wstring());
  }
  EXPECT_EQ(left, std::vector<std::wstring>{L"Folvane.exe"}) << "nothing is left beside the program";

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

}  // namespace
}  // namespace folvane::e2e
