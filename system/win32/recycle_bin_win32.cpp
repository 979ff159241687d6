/*
 * Asks the shell's Recycle Bin whether it holds an item that was deleted from a given full path.
 * The path is split into folder and name, the bin is bound through the desktop folder, and each
 * item's name column and original-folder column are compared with them, ignoring letter case and
 * trailing separators. Any failure to reach the bin answers none rather than false.
 */
#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <optional>
#include <string>

#include "system/win32/com.h"
#include "system/win32/recycle_bin_win32.h"

namespace folvane {
namespace {

// The Recycle Bin's second column is where an item was deleted from, on Windows and in
// Wine's bin alike; the first is its name there.
constexpr UINT kNameColumn = 0;
constexpr UINT kOriginalFolderColumn = 1;

// Reads one column of one item as text; empty on any failure, so a failed read never matches a
// nonempty name.
std::wstring DetailOf(IShellFolder2& bin, PCUITEMID_CHILD item, UINT column) {
  SHELLDETAILS details{};
  if (FAILED(bin.GetDetailsOf(item, column, &details))) return {};
  wchar_t text[MAX_PATH * 2];
  if (FAILED(StrRetToBufW(&details.str, item, text, ARRAYSIZE(text)))) return {};
  return text;
}

// Strips every trailing separator, so "C:\Data\" and "C:\Data" compare equal.
std::wstring WithoutFinalSeparator(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

// Ordinal comparison that ignores case, with no locale rules.
bool SamePath(const std::wstring& left, const std::wstring& right) {
  return CompareStringOrdinal(left.c_str(), -1, right.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::optional<bool> RecycleBinHoldsPath(const std::wstring& fullPath) {
  // "C:\Data\a.dpg" splits into folder "C:\Data" and name "a.dpg"; a path without any separator
  // cannot be asked.
  const std::size_t separator = fullPath.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return std::nullopt;
  const std::wstring folder = WithoutFinalSeparator(fullPath.substr(0, separator));
  const std::wstring name = fullPath.substr(separator + 1);

  // Declared before the interface pointers, so it is left only after they are released.
  ComApartment apartment(ComThreading::SingleThreaded);
  if (!apartment.Usable()) return std::nullopt;
  ComPtr<IShellFolder> desktop;
  if (FAILED(SHGetDesktopFolder(desktop.out()))) return std::nullopt;
  PIDLIST_ABSOLUTE binLocation = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &binLocation))) return std::nullopt;
  ComPtr<IShellFolder2> bin;
  HRESULT bound = desktop->BindToObject(binLocation, nullptr, IID_IShellFolder2, bin.outVoid());
  // The bin's location is freed whether or not binding succeeded.
  CoTaskMemFree(binLocation);
  if (FAILED(bound)) return std::nullopt;
  ComPtr<IEnumIDList> items;
  HRESULT listed = bin->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, items.out());
  if (FAILED(listed)) return std::nullopt;
  // An empty bin gives no enumerator at all.
  if (listed == S_FALSE || !items) return false;
  bool holds = false;
  PITEMID_CHILD item = nullptr;
  // Stops at the first match; each item is freed after its columns are read.
  while (!holds && items->Next(1, &item, nullptr) == S_OK) {
    holds = SamePath(DetailOf(*bin.get(), item, kNameColumn), name) &&
            SamePath(WithoutFinalSeparator(DetailOf(*bin.get(), item, kOriginalFolderColumn)), folder);
    CoTaskMemFree(item);
  }
  return holds;
}

}  // namespace folvane
