#pragma once

// The texts of the take-over of data made on another computer or disk, UTF-8 here and
// code page 936 once passed through Cp936().
namespace folvane::takeover_texts {

// The count of files, then what they are (kEntries, kAddressBook, kNotebook joined by
// kListSeparator).
inline constexpr const char* kQuestion =
    "数据文件夹中有 %d 个文件来自另一台电脑或另一块硬盘（%s）。是否接管这些资料，让这台电脑可以打开它们？";
inline constexpr const char* kEntries = "%d 个条目";
inline constexpr const char* kAddressBook = "通讯录";
inline constexpr const char* kNotebook = "记事本";
inline constexpr const char* kListSeparator = "、";
// Then one file a line, with the system's reason after it.
inline constexpr const char* kNotTakenOver = "以下文件没有接管，仍然只能在原来的电脑或硬盘上打开：";
inline constexpr const char* kAskAgain = "下次启动时会再次询问。";
inline constexpr const char* kProgressCaption = "接管资料";
inline constexpr const char* kProgressLabel = "正在接管来自另一台电脑或另一块硬盘的资料……";

}  // namespace folvane::takeover_texts
