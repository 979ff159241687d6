/*
 * Drives a running program's main window through its controls. Each constructor starts the program
 * in a scratch folder and gets past whatever stands before the main window; when the take-over
 * question is not answered or the login does not come, main_ keeps its null and Started() reports
 * false. The readers and Search reach the controls by id on main_. CreateEntry and ImportFiles
 * press a button, fill the dialog that comes, then wait for it to close and for Settle.
 * InListingOrder stands apart and orders entry names by how the system lists their container
 * files.
 */
#include "tests/e2e/archive_session.h"

#include <cwctype>

#include "resources/resource_ids.h"
#include "tests/e2e/remote_controls.h"

namespace folvane::e2e {

ArchiveSession::ArchiveSession(const ScratchProgramFolder& folder)
    : program_(folder.Program(), L"", folder.Path()), main_(AcceptAgreementForMainWindow(program_)) {}

ArchiveSession::ArchiveSession(const ScratchProgramFolder& folder, int takeOverAnswer)
    : program_(folder.Program(), L"", folder.Path()) {
  // An unanswered question leaves main_ at its default null, and the agreement is never waited
  // for.
  if (AnswerTakeOver(program_.Id(), takeOverAnswer)) main_ = AcceptAgreementForMainWindow(program_);
}

ArchiveSession::ArchiveSession(const ScratchProgramFolder& folder, const std::wstring& password)
    : program_(folder.Program(), L"", folder.Path()) {
  HWND login = WaitForDialogTitled(program_.Id(), Wide("登陆"));
  // Without the login dialog, main_ stays null.
  if (!login) return;
  SetItemText(login, IDE_LOGIN_PASSWORD, password);
  e2e::Press(login, IDOK);
  main_ = AcceptAgreementForMainWindow(program_);
}

HWND ArchiveSession::FileList() const { return GetDlgItem(main_, IDL_FILES); }

std::vector<std::wstring> ArchiveSession::Entries() const { return ListBoxItems(GetDlgItem(main_, IDL_ENTRIES)); }

int ArchiveSession::SelectedEntry() const { return ListBoxSelection(GetDlgItem(main_, IDL_ENTRIES)); }

Rows ArchiveSession::FileRows() const { return ListViewRows(FileList(), 4); }

std::wstring ArchiveSession::SearchText() const { return ItemText(main_, IDE_SEARCH); }

void ArchiveSession::Search(const std::wstring& text) { SetItemText(main_, IDE_SEARCH, text); }

bool ArchiveSession::CreateEntry(const std::wstring& name) {
  Press(IDB_NEW_ENTRY);
  HWND dialog = WaitForDialogTitled(Id(), Wide("新建条目"));
  if (!dialog) return false;
  SetItemText(dialog, IDE_ENTRY_NAME, name);
  e2e::Press(dialog, IDOK);
  // Both the dialog closing and the window thread going idle are needed, so a lingering dialog or
  // a program still busy gives false.
  return WaitUntil([&] { return !IsWindow(dialog); }) && Settle();
}

bool ArchiveSession::ImportFiles(const std::filesystem::path& folder, const std::vector<std::wstring>& names) {
  Press(IDB_IMPORT_FILES);
  HWND dialog = WaitForFileDialog(Id());
  if (!dialog) return false;
  ChooseFilesInOpenDialog(dialog, folder.wstring(), names);
  return WaitUntil([&] { return !IsWindow(dialog); }) && Settle();
}

void ArchiveSession::Press(int id) const { e2e::Press(main_, id); }

bool ArchiveSession::Settle() const {
  DWORD_PTR result = 0;
  // The window thread can answer this WM_NULL only once it is back in its message loop, so success
  // within 10 seconds means earlier commands have run; a time-out or a hung window gives false.
  return SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
}

std::vector<std::wstring> InListingOrder(const std::filesystem::path& data, const std::vector<std::wstring>& entries) {
  auto folded = [](std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
  };
  std::vector<std::wstring> ordered;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((data / L"*").c_str(), &found);
  // A Data folder that cannot be listed, such as a missing one, gives an empty result.
  if (search == INVALID_HANDLE_VALUE) return ordered;
  do {
    std::wstring name = found.cFileName;
    for (const std::wstring& entry : entries) {
      // A file name matches an entry when it equals the entry plus .dpg without regard to case and
      // also starts with the entry exactly. For example, entry Work matches Work.DPG but not
      // work.dpg. Entries with no file are left out, and the order is the system's listing order,
      // not sorted.
      if (folded(name) == folded(entry + L".dpg") && name.substr(0, entry.size()) == entry) ordered.push_back(entry);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return ordered;
}

}  // namespace folvane::e2e
