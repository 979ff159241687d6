#pragma once

// The fixed texts of the entry container, UTF-8 here and code page 936 once passed
// through Cp936(). "%s" takes a code page 936 name or path.
namespace folvane::entry_texts {

inline constexpr const char* kDamaged = "文件已损坏！";
// A container whose bytes fail their check as they are read; the entry's name.
inline constexpr const char* kEntryDamaged = "条目“%s”已损坏，无法打开。";
inline constexpr const char* kWrongFormat = "文件版本不正确或格式错误！";
inline constexpr const char* kForeignOwner = "文件非本地用户建立，您没有权限查看！";
// The lines after kForeignOwner: the offer to take the entry over when it is opened, the
// way out when it is refused, and the reason of a take-over that failed (the system's
// reason follows).
inline constexpr const char* kTakeOverQuestion =
    "这个条目来自另一台电脑或另一块硬盘。是否现在接管它，让这台电脑可以打开它？";
inline constexpr const char* kTakeOverAtNextStart =
    "这个条目来自另一台电脑或另一块硬盘。下次启动程序时可以接管它，让这台电脑可以打开它。";
inline constexpr const char* kTakeOverFailed = "无法接管这个条目，它保持原样。";
inline constexpr const char* kCapacityReached = "条目容量已经达到上限，不能继续添加文件！";
inline constexpr const char* kOverwriteQuestion = "文件 %s 已经存在，是否覆盖？";
inline constexpr const char* kNotStored = "当前文件未保存入系统，请保存后打开！";
inline constexpr const char* kCannotExtract = "暂时无法打开该文件，可能由于文件已经打开或被占用！";
inline constexpr const char* kTooBigOrEmpty = "文件 %s 太大或为空，不能加入条目！";
// The reasons of the list of left-out files, one line each, after the file's path.
inline constexpr const char* kSourceUnreadable = "无法读取该文件，它可能已被移动、删除或改动。";
inline constexpr const char* kTooBigOrEmptyReason = "文件为空或太大（不能超过 256 MB）。";
inline constexpr const char* kNameTooLongForRecord = "文件名太长。";
inline constexpr const char* kFilesLeftOut = "以下文件没有加入条目：";
inline constexpr const char* kMoreFilesLeftOut = "……另有 %d 个文件没有加入条目。";
// A second file of one name in one import: the name, the folder of the first, the
// folder of the second.
inline constexpr const char* kOverwriteQueuedQuestion = "文件 %s 已经存在（来自 %s），是否用 %s 中的同名文件覆盖？";
// The entry's name; then the reason it could not be read, on a line of its own.
inline constexpr const char* kNotExported = "条目“%s”无法读取，因此没有导出，也没有写入任何文件。";
inline constexpr const char* kCreationFailed = "创建失败，请确认磁盘空间足够，或更换名称后再试！";
inline constexpr const char* kTargetIsContainer = "目标文件就是当前条目自身，不能导出到这里，请另选文件名！";
inline constexpr const char* kUnusableName = "名称“%s”不能用作文件名或文件夹名，无法打开该文件！";
inline constexpr const char* kUnknownCharacters =
    "条目文件名中含有本程序不能识别的字符，无法使用该条目，请在Data文件夹中为它改名！";

// The file list and the open-edit-save cycle.
inline constexpr const char* kCloseOpenedFilesFirst = "请先关闭打开的文件并点击“保存文件更改”！";
inline constexpr const char* kRemoveFilesQuestion = "您确认要删除选中的文件么？";
inline constexpr const char* kCancelFurtherExports = "要取消之后所有文件的导出么？";
inline constexpr const char* kChangedOutside = "文件 %s 在外部被修改，是否更新？";
// Tmp, Tmp\<entry> or the copy itself is a link to somewhere else: the entry's name.
inline constexpr const char* kCopyThroughLink =
    "条目“%s”的临时文件夹 Tmp 中有指向其他位置的链接，为免把副本写到别处，该文件没有打开。请先删除该链接。";

// The copies that the last run left changed in Tmp, as the start lists them.
inline constexpr const char* kLeftEntryThere = "条目仍在";
inline constexpr const char* kLeftEntryGone = "条目已不存在";
inline constexpr const char* kLeftEntryUnreadable = "条目无法读取，只能导出";
inline constexpr const char* kLeftCopyEmpty = "副本为空，不能存入条目";
inline constexpr const char* kLeftCopyInUse = "副本正被其他程序使用";
inline constexpr const char* kChoiceSave = "保存";
inline constexpr const char* kChoiceSaveAsNewEntry = "保存为新条目";
inline constexpr const char* kChoiceDiscard = "不保存";
inline constexpr const char* kChoiceKeep = "下次启动再问";
inline constexpr const char* kChoiceExport = "导出";
// Followed by the copies, one to a line, as Tmp\<entry>\<file>.
inline constexpr const char* kLeftCopiesNotDone = "以下副本未能处理，仍留在 Tmp 中，下次启动时会再次列出：";
// The copy's Tmp\<entry>\<file> path; the system's reason follows on a line of its own.
inline constexpr const char* kLeftCopyNotExported = "副本 %s 未能导出。";
inline constexpr const char* kExportTargetIsCopy = "目标文件就是副本自身，未导出。";

}  // namespace folvane::entry_texts
