#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Drives the real Folvane.exe from outside, as a person would: start it in a scratch
// program folder, find its windows, read and set control texts, press buttons.
namespace folvane::e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

constexpr Duration kPatience = 20s;

// A fresh program folder holding a copy of the built Folvane.exe, removed first when a
// previous run left it behind.
class ScratchProgramFolder {
 public:
  explicit ScratchProgramFolder(const std::wstring& name);
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Program() const { return path_ / L"Folvane.exe"; }
  std::filesystem::path Data() const { return path_ / L"Data"; }

 private:
  std::filesystem::path path_;
};

// The folder of the test program (the build folder of the Windows programs).
std::filesystem::path BuildFolder();

class RunningProgram {
 public:
  // Starts the program with the given command-line arguments, from workingDirectory.
  RunningProgram(const std::filesystem::path& program, const std::wstring& arguments,
                 const std::filesystem::path& workingDirectory);
  ~RunningProgram();  // ends the process when it still runs
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  DWORD Id() const { return info_.dwProcessId; }
  bool Running() const;
  // Waits for the process to end; false on time-out.
  bool WaitForExit(Duration timeout = kPatience);
  DWORD ExitCode() const;

 private:
  PROCESS_INFORMATION info_{};
};

// Every top-level window of the process.
std::vector<HWND> WindowsOf(DWORD processId);

// Polls every 20 ms until the condition holds; false on time-out.
bool WaitUntil(const std::function<bool()>& condition, Duration timeout = kPatience);

// A visible top-level window of the process that passes the test; null on time-out.
HWND WaitForWindow(DWORD processId, const std::function<bool(HWND)>& test, Duration timeout = kPatience);
HWND WaitForWindowTitled(DWORD processId, const std::wstring& title, Duration timeout = kPatience);

std::wstring ClassOf(HWND window);
// The text of a window of another process (WM_GETTEXT, not GetWindowText).
std::wstring TextOf(HWND window);
std::wstring ItemText(HWND dialog, int id);
// Presses a button of a dialog of another process.
void Press(HWND dialog, int id);

// The text of a message box (#32770): its static child with text, whose id differs
// between Wine and Windows.
std::wstring MessageBoxText(HWND box);
// A visible message box of the process that shows exactly this text; null on time-out.
HWND WaitForMessageBox(DWORD processId, const std::wstring& text, Duration timeout = kPatience);
// Sets the text of a control in a dialog of another process, as typing would.
void SetItemText(HWND dialog, int id, const std::wstring& text);

// Code page 936 bytes of a UTF-8 text, and UTF-16 of a UTF-8 text.
std::wstring Wide(const std::string& utf8);
// The code page 936 bytes of a text, as the program stores names, and back.
std::string Cp936(const std::wstring& text);
std::wstring FromCp936(const std::string& bytes);

// A visible top-level window of any process that passes the test (for programs that
// the program under test starts through the shell); null on time-out.
HWND WaitForAnyWindow(const std::function<bool(HWND)>& test, Duration timeout = kPatience);
// A visible dialog (#32770) of the process with exactly this caption; null on time-out.
HWND WaitForDialogTitled(DWORD processId, const std::wstring& caption, Duration timeout = kPatience);
// Accepts the agreement of a program that has just started and waits for the window of
// the copies that an earlier run left changed in Tmp, which follows it; null when the
// agreement or that window did not come.
HWND AgreeAndWaitForLeftCopies(const RunningProgram& program);
// Accepts the agreement that every start shows after its splash; returns the main
// window once it is shown, null when either does not come.
HWND AcceptAgreementForMainWindow(const RunningProgram& program);
// The main window of the process, shown or hidden; null when it has none.
HWND FindMainWindow(DWORD processId);

// Waits for the message box with this text, presses the button and waits until the box
// has gone; false when the box did not come or did not close.
bool Answer(DWORD processId, const std::wstring& text, int button, Duration timeout = kPatience);
// Closes the main window and answers No to the question whether to run on in the
// background, then the notice that the program quits; false when either did not come.
bool CloseAndQuit(DWORD processId, HWND main);

// The start's question whether to take over the files of Data made on another computer
// or disk: a visible message box of the process whose text holds "接管"; null on
// time-out.
HWND WaitForTakeOverQuestion(DWORD processId, Duration timeout = kPatience);
// Answers that question with the button and waits until the box has gone; false when it
// did not come or did not close.
bool AnswerTakeOver(DWORD processId, int button, Duration timeout = kPatience);

// The texts of the message boxes that the process shows now, or "no message box". A
// message box is a dialog of static texts and buttons only.
std::wstring ShownMessageBoxes(DWORD processId);

// The Linux path of a Windows path, as Wine maps it; empty outside Wine.
std::string UnixPathOf(const std::filesystem::path& path);
// Runs a Linux program (a judge of the program's files that is not the program) and
// returns what it wrote to its output and error streams; empty when it could not start
// or did not end within 30 seconds.
std::string RunHostProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace folvane::e2e
