/*
 * End-to-end tests of the program's password gate. Each test seeds a Pass file in a scratch data
 * folder, or leaves it absent, then starts the program and drives its login, wrong-password and
 * change-password dialogs through the window driver. The helpers build and check the two record
 * shapes the tests compare against. A plain record is a length byte, three zero bytes and the
 * text; a hashed record is 56 bytes led by four 0xFF bytes. Every dialog or message box is waited
 * for by title before it is pressed, because each one appears asynchronously in another process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "resources/resource_ids.h"
#include "tests/e2e/driver.h"

namespace folvane::e2e {
namespace {

using namespace std::string_literals;

// "Ab密码" in code page 936, and the same as the user types it.
const std::string kPasswordBytes = "Ab\xC3\xDC\xC2\xEB";
// This is what is typed into the edit control; kPasswordBytes is what the seeded file holds.
const std::wstring kPassword = L"Ab\u5BC6\u7801";

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // Creates the Data folder first, since a fresh scratch folder may not have one yet.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::filesystem::path PassFile(const ScratchProgramFolder& folder) { return folder.Data() / L"Pass"; }

// The length goes into a single char, so this holds only texts up to 255 bytes. For example, the 6
// bytes of kPasswordBytes give the header {6,0,0,0} followed by those six bytes.
std::string PlainRecord(const std::string& text) { return std::string{static_cast<char>(text.size()), 0, 0, 0} + text; }

// Checks only the shape (56 bytes and the 0xFF marker), not the hash itself.
bool IsHashedRecord(const std::string& bytes) { return bytes.size() == 56 && bytes.substr(0, 4) == "\xFF\xFF\xFF\xFF"; }

bool IsDialogTitled(HWND window, const char* title) {
  // #32770 is the system dialog class; matching class and title together keeps other windows with
  // the same text out.
  return ClassOf(window) == L"#32770" && TextOf(window) == Wide(title);
}

HWND WaitForLogin(const RunningProgram& program, Duration timeout = kPatience) {
  return WaitForWindow(
      program.Id(), [](HWND window) { return IsDialogTitled(window, "登陆"); }, timeout);
}

void Submit(HWND login, const std::wstring& text, int button) {
  // The text is set straight into the edit control, with no keystrokes.
  SetItemText(login, IDE_LOGIN_PASSWORD, text);
  Press(login, button);
}

// Waits until the program has ended, failing when its main window ever showed.
void ExpectEndsWithoutMainWindow(RunningProgram& program) {
  bool mainWindowSeen = false;
  EXPECT_TRUE(WaitUntil([&] {
    if (FindMainWindow(program.Id()) != nullptr) mainWindowSeen = true;
    return !program.Running();
  }));
  EXPECT_FALSE(mainWindowSeen);
  // Exit code 0 is expected even though the login failed.
  EXPECT_EQ(program.ExitCode(), 0u);
}

// The login comes before the main window exists; the dialog's Cancel still submits the
// text, and the plain file is stored hashed once the right password was typed.
TEST(Password, PlainPasswordIsAskedFirstAndCancelStillSubmits) {
  ScratchProgramFolder folder(L"password-plain");
  // A plain record exercises the upgrade path: once the right password is given, the file is
  // expected to be rewritten as a hashed record.
  WriteFile(PassFile(folder), PlainRecord(kPasswordBytes));
  RunningProgram program(folder.Program(), L"", folder.Path());

  HWND login = WaitForLogin(program);
  ASSERT_NE(login, nullptr) << "no login dialog";
  EXPECT_EQ(FindMainWindow(program.Id()), nullptr) << "the main window exists before the login";
  // The edit control must mask what is typed.
  EXPECT_EQ(GetWindowLongW(GetDlgItem(login, IDE_LOGIN_PASSWORD), GWL_STYLE) & ES_PASSWORD, ES_PASSWORD);
  // Pressing IDCANCEL rather than IDOK shows that Cancel submits the text too.
  Submit(login, kPassword, IDCANCEL);

  HWND main = AcceptAgreementForMainWindow(program);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(IsHashedRecord(ReadFile(PassFile(folder))));
  EXPECT_TRUE(CloseAndQuit(program.Id(), main));
  EXPECT_TRUE(program.WaitForExit());
}

TEST(Password, FiveWrongAttemptsEndTheProgram) {
  ScratchProgramFolder folder(L"password-five");
  const std::string plain = PlainRecord(kPasswordBytes);
  WriteFile(PassFile(folder), plain);
  RunningProgram program(folder.Program(), L"", folder.Path());

  // Near misses: another case, a trailing blank, the last character left off.
  const std::wstring attempts[] = {L"ab\u5BC6\u7801", kPassword + L" ", L"Ab\u5BC6", L"", L"wrong"};
  // Each attempt is answered with Retry; after the fifth, the quit message comes instead of
  // another login.
  for (const std::wstring& attempt : attempts) {
    HWND login = WaitForLogin(program);
    ASSERT_NE(login, nullptr);
    Submit(login, attempt, IDOK);
    HWND wrong = WaitForMessageBox(program.Id(), Wide("密码错误！"));
    ASSERT_NE(wrong, nullptr);
    EXPECT_NE(GetDlgItem(wrong, IDRETRY), nullptr);
    EXPECT_NE(GetDlgItem(wrong, IDCANCEL), nullptr);
    Press(wrong, IDRETRY);
  }
  HWND quit = WaitForMessageBox(program.Id(), Wide("密码未验证，程序将退出！"));
  ASSERT_NE(quit, nullptr);
  Press(quit, IDOK);
  ExpectEndsWithoutMainWindow(program);
  // The comparison is byte for byte, so any rewrite of the file fails it.
  EXPECT_EQ(ReadFile(PassFile(folder)), plain) << "a failed login changes nothing";
}

TEST(Password, CancelInTheFirstWrongPasswordBoxEndsAtOnce) {
  ScratchProgramFolder folder(L"password-cancel");
  WriteFile(PassFile(folder), PlainRecord(kPasswordBytes));
  RunningProgram program(folder.Program(), L"", folder.Path());

  HWND login = WaitForLogin(program);
  ASSERT_NE(login, nullptr);
  Submit(login, L"wrong", IDOK);
  HWND wrong = WaitForMessageBox(program.Id(), Wide("密码错误！"));
  ASSERT_NE(wrong, nullptr);
  // Cancel in the first wrong-password box skips the remaining attempts.
  Press(wrong, IDCANCEL);
  HWND quit = WaitForMessageBox(program.Id(), Wide("密码未验证，程序将退出！"));
  ASSERT_NE(quit, nullptr);
  // A zero timeout checks at once that no new login sits behind the quit box.
  EXPECT_EQ(WaitForLogin(program, 0ms), nullptr);
  Press(quit, IDOK);
  ExpectEndsWithoutMainWindow(program);
}

// Opens the change-password dialog from the main window's button 1017.
HWND OpenChangePassword(const RunningProgram& program, HWND main) {
  Press(main, IDB_PASSWORD);
  return WaitForWindow(program.Id(), [](HWND window) { return IsDialogTitled(window, "修改密码"); });
}

TEST(Password, SetThroughTheMainWindowAskedAtTheNextStartThenRemoved) {
  ScratchProgramFolder folder(L"password-set");
  {
    RunningProgram program(folder.Program(), L"", folder.Path());
    HWND main = AcceptAgreementForMainWindow(program);
    // The folder has no Pass file yet, so the agreement leads straight to the main window.
    ASSERT_NE(main, nullptr) << "no password yet: no login";
    HWND dialog = OpenChangePassword(program, main);
    ASSERT_NE(dialog, nullptr);
    // The password's own gate, without the encryption that is offered beside it.
    SendMessageW(GetDlgItem(dialog, IDC_ENCRYPT_ALL), BM_SETCHECK, BST_UNCHECKED, 0);
    SetItemText(dialog, IDE_NEW_PASSWORD, kPassword);
    SetItemText(dialog, IDE_REPEAT_PASSWORD, kPassword);
    Press(dialog, IDOK);
    HWND done = WaitForMessageBox(program.Id(), Wide("密码修改成功！"));
    ASSERT_NE(done, nullptr);
    Press(done, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    // A newly set password is stored as a hashed record.
    EXPECT_TRUE(IsHashedRecord(ReadFile(PassFile(folder))));
    EXPECT_TRUE(CloseAndQuit(program.Id(), main));
    ASSERT_TRUE(program.WaitForExit());
  }
  {
    RunningProgram program(folder.Program(), L"", folder.Path());
    // Same folder, now holding a Pass file, so the login comes first.
    HWND login = WaitForLogin(program);
    ASSERT_NE(login, nullptr) << "the password set is asked for";
    Submit(login, kPassword, IDOK);
    HWND main = AcceptAgreementForMainWindow(program);
    ASSERT_NE(main, nullptr);
    HWND dialog = OpenChangePassword(program, main);
    ASSERT_NE(dialog, nullptr);
    // Removal needs the old password typed in.
    SetItemText(dialog, IDE_OLD_PASSWORD, kPassword);
    Press(dialog, IDB_REMOVE_PASSWORD);
    HWND done = WaitForMessageBox(program.Id(), Wide("密码删除成功！"));
    ASSERT_NE(done, nullptr);
    Press(done, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    // Removing the password deletes the file rather than emptying it.
    EXPECT_FALSE(std::filesystem::exists(PassFile(folder)));
    EXPECT_TRUE(CloseAndQuit(program.Id(), main));
    ASSERT_TRUE(program.WaitForExit());
  }
  {
    RunningProgram program(folder.Program(), L"", folder.Path());
    bool loginSeen = false;
    // The predicate records any login dialog met while waiting for the agreement.
    HWND agreement = WaitForWindow(program.Id(), [&](HWND window) {
      if (IsDialogTitled(window, "登陆")) loginSeen = true;
      return IsDialogTitled(window, "Dialog");
    });
    ASSERT_NE(agreement, nullptr);
    EXPECT_FALSE(loginSeen) << "a removed password is not asked for";
    // Cancel on the agreement ends the program, so no CloseAndQuit is needed.
    Press(agreement, IDCANCEL);
    EXPECT_TRUE(program.WaitForExit());
  }
}

}  // namespace
}  // namespace folvane::e2e
