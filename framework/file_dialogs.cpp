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
constexpr std::size_t kOneNameCapacity = 32768;

void AddChosenPath(ChosenPaths& chosen, const std::wstring& path) {
  std::optional<std::string> spelled = NarrowExactly(path);
  if (spelled) {
    chosen.paths.push_back(std::move(*spelled));
  } else {
    chosen.unspellable.push_back(Utf8(path));
  }
}

// The dialogs' list of types: name and pattern, each ended by a zero, the list by a
// second zero.
std::wstring TypeFilter(const std::string& typeName, const std::string& pattern) {
  return Widen(typeName) + L'\0' + Widen(pattern) + L'\0' + L'\0';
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

ChosenPaths ChooseFileToOpen(HWND owner, const std::string& typeName, const std::string& pattern) {
  std::wstring filter = TypeFilter(typeName, pattern);
  std::wstring buffer(kOneNameCapacity, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  ChosenPaths chosen;
  if (GetOpenFileNameW(&dialog)) AddChosenPath(chosen, buffer.c_str());
  return chosen;
}

std::optional<std::string> ChooseFileToSave(HWND owner, const std::string& initialName,
                                            const std::string& defaultExtension, const std::string& typeName,
                                            const std::string& pattern) {
  std::wstring extension = Widen(defaultExtension);
  std::wstring filter = TypeFilter(typeName, pattern);
  std::wstring buffer = Widen(initialName);
  buffer.resize(kOneNameCapacity, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  if (!extension.empty()) dialog.lpstrDefExt = extension.c_str();
  if (!pattern.empty()) dialog.lpstrFilter = filter.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return Narrow(buffer.c_str());
}

}  // namespace folvane
