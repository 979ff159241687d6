#pragma once

// The fixed texts of the archive commands of the main window, UTF-8; Cp936() turns them
// into what the user reads.
namespace folvane::main_window_texts {

inline constexpr const char* kCloseOpenedFilesFirst = "请先关闭打开的文件并点击“保存文件更改”！";
inline constexpr const char* kSearchTooLong = "搜索字数不能超过100个汉字或200个英文字母！";
inline constexpr const char* kNewEntryCaption = "新建条目";
inline constexpr const char* kRenameCaption = "重命名";
inline constexpr const char* kEntryExists = "条目已经存在，不能重复建立！";
inline constexpr const char* kRenameTargetExists = "条目已经存在，不能重命名！";
inline constexpr const char* kDeleteQuestion = "确定要删除%s么？";
inline constexpr const char* kDeleteFailed = "删除失败，未知错误！";
inline constexpr const char* kRemoveFilesQuestion = "您确认要删除选中的文件么？";
inline constexpr const char* kCancelFurtherExports = "要取消之后所有文件的导出么？";
inline constexpr const char* kNoEntrySelected = "未选择条目！";
inline constexpr const char* kChangedOutside = "文件 %s 在外部被修改，是否更新？";

}  // namespace folvane::main_window_texts
