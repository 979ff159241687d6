/*
 * Drives the program of another process from outside and gives the end-to-end tests their means.
 * It starts a copy of Folvane.exe in a scratch folder, wraps the process, and finds windows by
 * enumerating top-level windows again on each poll. It reads and sets texts through messages with
 * time-outs and presses buttons by posting WM_COMMAND. Every wait rests on WaitUntil, which tries
 * its condition every 20 ms until a deadline. RunHostProgram runs a Linux program under Wine
 * through a shell that renames its output file once the program has ended.
 */
#include "tests/e2e/driver.h"

#include <fstream>
#include <iterator>
#include <thread>

namespace folvane::e2e {
namespace {

std::filesystem::path ModuleFolder() {
  wchar_t path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return std::filesystem::path(std::wstring(path, length)).parent_path();
}

}  // namespace

std::filesystem::path BuildFolder() { return ModuleFolder(); }

ScratchProgramFolder::ScratchProgramFolder(const std::wstring& name) : path_(BuildFolder() / L"e2e" / name) {
  // Removing first is needed: copy_file with default options throws when the target already
  // exists, so a folder left by an earlier run would stop the copy.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  std::filesystem::copy_file(BuildFolder() / L"Folvane.exe", Program());
}

RunningProgram::RunningProgram(const std::filesystem::path& program, const std::wstring& arguments,
                               const std::filesystem::path& workingDirectory) {
  // The program path is quoted so that a path with blanks stays one argument; the command line
  // must be a writable buffer because CreateProcessW may change it.
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingDirectory.c_str(), &startup, &info_)) {
    // Zeroing info_ on failure leaves hProcess null, so Running and WaitForExit give false,
    // ExitCode gives STILL_ACTIVE, Id gives 0 and the destructor closes nothing.
    info_ = {};
  }
}

RunningProgram::~RunningProgram() {
  if (!info_.hProcess) return;
  if (Running()) {
    // Ends it with exit code 1 and waits up to 5 seconds for it to be gone before the handles are
    // closed.
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool RunningProgram::Running() const {
  // A zero wait only polls: WAIT_TIMEOUT means the process has not ended yet.
  return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

bool RunningProgram::WaitForExit(Duration timeout) {
  return info_.hProcess && WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

DWORD RunningProgram::ExitCode() const {
  // STILL_ACTIVE stands both for a process that never started and for one still running, so a
  // check against 0 fails in either case.
  DWORD code = STILL_ACTIVE;
  if (info_.hProcess) GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

std::vector<HWND> WindowsOf(DWORD processId) {
  struct Search {
    DWORD processId;
    std::vector<HWND> found;
  } search{processId, {}};
  // The capture-free lambda converts to the callback's function pointer, so the search state
  // travels through LPARAM; returning TRUE visits every top-level window.
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* search = reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == search->processId) search->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool WaitUntil(const std::function<bool()>& condition, Duration timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is checked before the deadline, so with a 0 ms time-out it is still tried
    // once: true returns at once, false returns false on that one check.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

HWND WaitForWindow(DWORD processId, const std::function<bool(HWND)>& test, Duration timeout) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        // The window list is enumerated again on each poll, so a window that appears later is
        // found; the first visible window that passes wins, and found stays null on time-out.
        for (HWND window : WindowsOf(processId)) {
          if (IsWindowVisible(window) && test(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

HWND WaitForWindowTitled(DWORD processId, const std::wstring& title, Duration timeout) {
  return WaitForWindow(
      processId, [&](HWND window) { return TextOf(window) == title; }, timeout);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  // SMTO_ABORTIFHUNG with 2 seconds keeps a hung window from stopping the test; a failed length
  // query gives an empty text.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  // One more place for the terminating null; WM_GETTEXT reports the characters copied without it,
  // so for a caption of 6 characters the buffer holds 7 and the resize trims it to 6.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000,
                      &copied);
  text.resize(copied);
  return text;
}

std::wstring ItemText(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }

void Press(HWND dialog, int id) {
  // Posted, not sent: a sent click would not return until the handler did, and a handler that
  // opens a modal dialog or message box would hold the test until that closed.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::wstring MessageBoxText(HWND box) {
  // Static children without text are skipped, so the first static child that holds text is taken.
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) != L"Static") continue;
    std::wstring text = TextOf(child);
    if (!text.empty()) return text;
  }
  return {};
}

HWND WaitForMessageBox(DWORD processId, const std::wstring& text, Duration timeout) {
  // #32770 is the window class of dialogs, message boxes among them.
  return WaitForWindow(
      processId, [&](HWND window) { return ClassOf(window) == L"#32770" && MessageBoxText(window) == text; }, timeout);
}

// WM_SETTEXT is carried across processes; the owner gets EN_UPDATE and EN_CHANGE.
void SetItemText(HWND dialog, int id, const std::wstring& text) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                      2000, &result);
}

std::wstring Wide(const std::string& utf8) {
  // The first call only measures, the second fills; an empty input measures 0 and gives an empty
  // text.
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Cp936(const std::wstring& text) {
  int length = WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring FromCp936(const std::string& bytes) {
  int length = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
  return text;
}

HWND WaitForAnyWindow(const std::function<bool(HWND)>& test, Duration timeout) {
  struct Search {
    const std::function<bool(HWND)>& test;
    HWND found;
  } search{test, nullptr};
  WaitUntil(
      [&] {
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
              auto* search = reinterpret_cast<Search*>(parameter);
              // Returning FALSE stops the enumeration at the first visible window that passes;
              // found is set only then, so it stays null across polls until a match.
              if (!IsWindowVisible(window) || !search->test(window)) return TRUE;
              search->found = window;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeout);
  return search.found;
}

HWND WaitForDialogTitled(DWORD processId, const std::wstring& caption, Duration timeout) {
  return WaitForWindow(
      processId, [&](HWND window) { return ClassOf(window) == L"#32770" && TextOf(window) == caption; }, timeout);
}

HWND AgreeAndWaitForLeftCopies(const RunningProgram& program) {
  // "Dialog" is the caption of the agreement, and OK accepts it.
  HWND agreement = WaitForDialogTitled(program.Id(), L"Dialog");
  if (!agreement) return nullptr;
  Press(agreement, IDOK);
  return WaitForDialogTitled(program.Id(), Wide("上次未保存的修改"));
}

HWND AcceptAgreementForMainWindow(const RunningProgram& program) {
  HWND agreement = WaitForDialogTitled(program.Id(), L"Dialog");
  if (!agreement) return nullptr;
  Press(agreement, IDOK);
  return WaitForWindowTitled(program.Id(), L"Vantrelle");
}

HWND FindMainWindow(DWORD processId) {
  for (HWND window : WindowsOf(processId)) {
    // No visibility check here, so a main window hidden behind the tray is found as well.
    if (TextOf(window) == L"Vantrelle") return window;
  }
  return nullptr;
}

bool Answer(DWORD processId, const std::wstring& text, int button, Duration timeout) {
  HWND box = WaitForMessageBox(processId, text, timeout);
  if (!box) return false;
  Press(box, button);
  // The box counts as gone once it is destroyed or merely hidden.
  return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

HWND WaitForTakeOverQuestion(DWORD processId, Duration timeout) {
  return WaitForWindow(
      processId,
      [](HWND window) {
        // A substring match, so any question that holds those two characters anywhere in its text
        // passes.
        return ClassOf(window) == L"#32770" && MessageBoxText(window).find(L"\u63A5\u7BA1") != std::wstring::npos;
      },
      timeout);
}

bool AnswerTakeOver(DWORD processId, int button, Duration timeout) {
  HWND box = WaitForTakeOverQuestion(processId, timeout);
  if (!box) return false;
  Press(box, button);
  return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

bool CloseAndQuit(DWORD processId, HWND main) {
  PostMessageW(main, WM_CLOSE, 0, 0);
  // The second box is waited for only when the first was answered, since && stops at the first
  // false.
  return Answer(processId, Wide("是否允许程序在后台运行以提示日程消息？"), IDNO) &&
         Answer(processId, Wide("程序将完全退出，您将不能接收到日程提醒的消息，如果您需要提醒功能，请重新启动软件。"),
                IDOK);
}

namespace {

bool HasOnlyTextsAndButtons(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    std::wstring kind = ClassOf(child);
    // Any child other than a static text or a button, such as an edit or a list, rules the dialog
    // out.
    if (kind != L"Static" && kind != L"Button") return false;
  }
  return true;
}

}  // namespace

std::wstring ShownMessageBoxes(DWORD processId) {
  std::wstring texts;
  for (HWND window : WindowsOf(processId)) {
    if (!IsWindowVisible(window) || ClassOf(window) != L"#32770" || !HasOnlyTextsAndButtons(window)) continue;
    std::wstring text = MessageBoxText(window);
    // Each text goes in brackets followed by a blank, for example "[A] [B] ".
    if (!text.empty()) texts += L"[" + text + L"] ";
  }
  return texts.empty() ? L"no message box" : texts;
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

namespace {

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A quote closes the quoted run, adds an escaped quote and opens a new run: it's becomes
      // 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace

// Runs a Linux program and returns what it wrote. Wine starts a Linux program as it is,
// without a process to wait for, so a shell gives the output its name only once the
// program has ended, and the test waits for that name.
std::string RunHostProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::filesystem::path folder = BuildFolder() / L"e2e";
  std::filesystem::path done = folder / L"host-program.out";
  std::filesystem::create_directories(folder);
  // An output left by an earlier run is removed, or the wait below would end at once on stale
  // output.
  std::filesystem::remove(done);
  std::string script = ShellQuoted(program);
  for (const std::string& argument : arguments) {
    script += ' ';
    script += ShellQuoted(argument);
  }
  // Output goes to the .part file first; mv gives it the awaited name only after the program has
  // ended, so the existence of done means the output is complete.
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
  // Z:\bin\sh is the Windows form of /bin/sh as Wine maps the Linux root; the whole script is its
  // single -c argument.
  if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return {};
  }
  // Both handles are closed at once: the appearance of the output file is the only signal that is
  // waited for.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Up to 30 seconds for the renamed file; on time-out the result is empty.
  if (!WaitUntil([&] { return std::filesystem::exists(done); }, 30s)) return {};
  std::ifstream output(done, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>());
}

}  // namespace folvane::e2e
