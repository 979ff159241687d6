#pragma once

// The fixed texts of the catalogue: search, entry management and statistics. UTF-8
// here; Cp936() turns them into what the user reads, Format() fills the "%" fields.
namespace folvane::catalogue_texts {

inline constexpr const char* kSearchTooLong = "搜索字数不能超过100个汉字或200个英文字母！";
inline constexpr const char* kNewEntryCaption = "新建条目";
inline constexpr const char* kRenameCaption = "重命名";
inline constexpr const char* kEntryExists = "条目已经存在，不能重复建立！";
inline constexpr const char* kRenameTargetExists = "条目已经存在，不能重命名！";
inline constexpr const char* kDeleteQuestion = "确定要删除%s么？";
inline constexpr const char* kDeleteFailed = "删除失败，未知错误！";
inline constexpr const char* kDeleteForGoodQuestion = "回收站无法接收条目“%s”。是否将其永久删除？永久删除后无法恢复。";
inline constexpr const char* kEntryInUse = "条目“%s”正在被其他程序使用，无法删除。请关闭使用它的程序后再试。";
// The entry, the second name, the system's reason.
inline constexpr const char* kRecycledSecondNameLeft =
    "条目“%s”已放入回收站，但它在 Data 文件夹中的另一个文件名未能删除：\r\n%s\r\n%s\r\n"
    "下次启动时该条目会重新出现在列表中。";
inline constexpr const char* kOnlySecondNameLeft =
    "回收站无法接收条目“%s”，也未能恢复它原来的文件名。它现在的文件名是：\r\n%s\r\n%s\r\n"
    "下次启动时会自动恢复原名。";
// Followed, for each entry, by the name it was left under and the system's reason.
inline constexpr const char* kRecyclingNotPutBack = "以下条目上次删除时未完成，未能恢复到列表中：";
// Followed by the folders, one to a line.
inline constexpr const char* kFoldersNotImported = "不能导入文件夹，只能导入文件。以下文件夹未导入：";
inline constexpr const char* kNoEntrySelected = "未选择条目！";
// After an entry of an encrypted archive was exported: the copy is a plain container.
inline constexpr const char* kExportNotEncrypted = "导出的文件没有加密，请妥善保管。";

inline constexpr const char* kNameTooLong = "名称字数不能超过100个汉字或200个英文字母！";
inline constexpr const char* kNameEmpty = "名称不能为空！";
// Followed by the forbidden characters themselves.
inline constexpr const char* kNameForbiddenCharacters = "名称中不能包含";
inline constexpr const char* kNameNotOwnFileName =
    "名称不能以点或空格结尾，也不能是系统保留的设备名（CON、PRN、AUX、NUL、COM1至COM9、LPT1至LPT9）！";

// Each line ends with a line feed followed by a carriage return, as the box has always
// shown it.
inline constexpr const char* kStatistics =
    "统计信息\n\r系统共包含项目：\t\t\t%lld\n\r共有文件：\t\t\t\t%lld\n\r共计大小：\t\t\t\t%llu KB\n\r"
    "占用大小：\t\t\t\t%llu KB\n\r";
// After the statistics, only when some entries could not be read.
inline constexpr const char* kStatisticsUnreadable = "无法读取的项目：\t\t\t%lld\n\r";
// A dropped or chosen file whose name holds a character that the program cannot use.
inline constexpr const char* kUnspellableName = "文件名中含有本程序不能识别的字符，无法导入。";

// The window of the copies that the last run left changed.
inline constexpr const char* kLeftCopiesCaption = "上次未保存的修改";
inline constexpr const char* kLeftCopiesNote =
    "上次退出时，以下文件已被修改但尚未保存到条目中。请为每个文件选择处理方式，然后点击“确定”。"
    "选择“下次启动再问”的文件会留到下次启动时再列出。";
inline constexpr const char* kLeftColumnEntry = "条目";
inline constexpr const char* kLeftColumnFile = "文件";
inline constexpr const char* kLeftColumnTime = "修改时间";
inline constexpr const char* kLeftColumnState = "状态";
inline constexpr const char* kLeftColumnChoice = "处理方式";
inline constexpr const char* kLeftSelectedLabel = "选中的文件：";
inline constexpr const char* kLeftSave = "保存";
inline constexpr const char* kLeftDiscard = "不保存";
inline constexpr const char* kLeftKeep = "下次启动再问";
inline constexpr const char* kLeftExport = "导出…";
inline constexpr const char* kLeftSaveAll = "全部保存";
inline constexpr const char* kLeftDiscardAll = "全部不保存";
inline constexpr const char* kOk = "确定";

// The context menus of the file list and the entries list, and the window of versions.
inline constexpr const char* kFileHistoryCommand = "历史版本…";
inline constexpr const char* kEntryHistoryCommand = "条目历史…";
inline constexpr const char* kHistoryCaption = "历史版本";
inline constexpr const char* kHistoryColumnTime = "时间";
inline constexpr const char* kHistoryColumnSize = "大小";
inline constexpr const char* kHistoryColumnHappened = "操作";
inline constexpr const char* kHistoryColumnFile = "文件名";
inline constexpr const char* kHappenedChanged = "修改";
inline constexpr const char* kHappenedRemoved = "删除";
inline constexpr const char* kHappenedImported = "导入";
inline constexpr const char* kRestore = "恢复";
inline constexpr const char* kSaveVersionAs = "另存为…";
inline constexpr const char* kClose = "关闭";
// The version's bytes could not be read back from the history.
inline constexpr const char* kVersionUnreadable = "无法读取这个历史版本。";
// "另存为…" onto a file the version is read from.
inline constexpr const char* kVersionTargetIsSource = "目标文件就是保存这个版本的文件，不能保存到这里，请另选文件名！";
// The chosen file of "另存为…" could not be written; nothing of it was left there.
inline constexpr const char* kVersionNotSaved = "未能保存这个历史版本，没有写入任何文件。";

}  // namespace folvane::catalogue_texts
