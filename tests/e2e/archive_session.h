#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

// The archive in the main window, used through its controls: the search box, the entries
// list, the file list and the command buttons.
namespace folvane::e2e {

using Rows = std::vector<std::vector<std::wstring>>;

class ArchiveSession {
 public:
  // Starts the program in the folder and accepts the agreement.
  explicit ArchiveSession(const ScratchProgramFolder& folder);
  // The same for a Data that holds files made on another computer or disk: the start's
  // question whether to take them over is answered with the button first.
  ArchiveSession(const ScratchProgramFolder& folder, int takeOverAnswer);
  // The same for an archive behind a password: the login comes first and is given it.
  ArchiveSession(const ScratchProgramFolder& folder, const std::wstring& password);

  bool Started() const { return main_ != nullptr; }
  DWORD Id() const { return program_.Id(); }
  HWND Main() const { return main_; }
  HWND FileList() const;

  std::vector<std::wstring> Entries() const;
  int SelectedEntry() const;  // -1 when none
  // The file list's rows: name, type, time and size.
  Rows FileRows() const;
  std::wstring SearchText() const;

  // Sets the text of the search box, as typing would; returns once the program has
  // handled the change (or after a short wait when that shows a message box).
  void Search(const std::wstring& text);
  // Button 1003 and the name dialog, confirmed; false when the dialog did not come or
  // did not close.
  bool CreateEntry(const std::wstring& name);
  // Button 1004 and the open dialog with several files of one folder; false when the
  // dialog did not come or did not close.
  bool ImportFiles(const std::filesystem::path& folder, const std::vector<std::wstring>& names);
  // Presses a button of the main window.
  void Press(int id) const;
  // Returns once the program's window thread waits for messages again, so that what a
  // command did on disk is done.
  bool Settle() const;

 private:
  RunningProgram program_;
  HWND main_ = nullptr;
};

// Waits until read() gives the expected value; the failure shows the last value read.
template <typename Read, typename Value>
testing::AssertionResult Becomes(Read read, const Value& expected, Duration timeout = 10s) {
  Value actual{};
  if (WaitUntil(
          [&] {
            actual = read();
            return actual == expected;
          },
          timeout)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "is " << testing::PrintToString(actual) << ", expected "
                                     << testing::PrintToString(expected);
}

// The names of the given entries in the order in which the system lists their container
// files in the folder: the order the entries list keeps.
std::vector<std::wstring> InListingOrder(const std::filesystem::path& data, const std::vector<std::wstring>& entries);

}  // namespace folvane::e2e
