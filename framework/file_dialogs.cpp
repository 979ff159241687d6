#include "framework/file_dialogs.h"

#include <commdlg.h>

#include <utility>

#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// Room for many chosen names: the folder once, then each name with its terminator. A
// path may be as long as Windows allows (32,767 characters), and a dialog whose buffer is
// too small gives nothing at all, so there is room for many of the longest.
constexpr std::size_t kChosenNamesCapacity = 1 << 20;
constexpr std::size_t kSaveNameCapacity = 32768;

void AddChosenPath(ChosenPaths& chosen, const std::wstring& path) {
  std::optional<std::string> spelled = NarrowExactly(path);
  if (spelled) {
    chosen.paths.push_back(std::move(*spelled));
  } else {
    chosen.unspellable.push_back(Utf8(path));
  }
}

}  // namespace

ChosenPaths ChooseFilesToOpen(HWND owner) {
  std::wstring buffer(kChosenNamesCapacity, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&dialog)) return {};

  // One file: its full path. Several: the folder, then the names, each ended by a zero,
  // the list by a second zero.
  std::vector<std::wstring> parts;
  for (const wchar_t* part = buffer.c_str(); *part; part += wcslen(part) + 1) parts.emplace_back(part);
  ChosenPaths chosen;
  if (parts.size() == 1) {
    AddChosenPath(chosen, parts[0]);
    return chosen;
  }
  std::wstring folder = parts[0];
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  for (std::size_t i = 1; i < parts.size(); ++i) AddChosenPath(chosen, folder + parts[i]);
  return chosen;
}

std::optional<std::string> ChooseFileToSave(HWND owner, const std::string& initialName,
                                            const std::string& defaultExtension) {
  std::wstring extension = Widen(defaultExtension);
  std::wstring buffer = Widen(initialName);
  buffer.resize(kSaveNameCapacity, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  if (!extension.empty()) dialog.lpstrDefExt = extension.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return Narrow(buffer.c_str());
}

}  // namespace folvane
