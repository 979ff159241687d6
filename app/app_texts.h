#pragma once

#include "resources/product_identity.h"

// The fixed texts of the main window, UTF-8 here and code page 936 once passed through
// Cp936().
namespace folvane::app_texts {

// The preview frame when the selected file has no picture to show, and the face it is
// written in.
inline constexpr const char* kNoPreview = "无预览";
inline constexpr const char* kNoPreviewFace = "宋体";

// The notification-area icon.
inline constexpr const char* kTrayTip = product::kDisplayName;
inline constexpr const char* kBalloonTitle = product::kDisplayName;
inline constexpr const char* kBalloonText = "右键单击图标可进行操作.\r\n当前无消息";

// Closing the window and quitting.
inline constexpr const char* kRunInBackgroundQuestion = "是否允许程序在后台运行以提示日程消息？";
inline constexpr const char* kTurnedToBackground = "程序已转向后台运行，在系统托盘中右键点击程序图标可恢复软件窗口。";
inline constexpr const char* kQuittingCompletely =
    "程序将完全退出，您将不能接收到日程提醒的消息，如果您需要提醒功能，请重新启动软件。";
inline constexpr const char* kQuitCompletelyQuestion = "你确定要完全退出么？这将使您无法收到事件提醒！";

// Told at the start after a log-off or shutdown whose save failed.
inline constexpr const char* kAddressBookLostAtSessionEnd =
    "上次注销或关机时，通讯录未能保存，当时已确认的联系人可能没有写入文件。";
inline constexpr const char* kNotebookLostAtSessionEnd =
    "上次注销或关机时，记事本未能保存，当时的更改可能没有写入文件。";

// The start of an encrypted archive: the names of its files are read once the password
// has unlocked it; a failure ends the program, the system's reason after it.
inline constexpr const char* kOpeningArchive = "正在打开加密的资料…";
inline constexpr const char* kArchiveNotOpened = "无法打开加密的资料，程序将退出。";

// The conversions behind the password dialog: their progress, and why one did not
// happen (the path that failed and the system's reason, or kNoKeysMade).
inline constexpr const char* kEncrypting = "正在加密全部资料…";
inline constexpr const char* kChangingKeys = "正在用新的密钥重新加密全部资料…";
inline constexpr const char* kDecrypting = "正在解密全部资料…";
inline constexpr const char* kEncryptionFailed = "资料没有加密：%s\r\n资料保持原样，原来的密码仍然有效。";
inline constexpr const char* kKeyChangeFailed = "加密密钥没有更换：%s\r\n资料保持原样，仍用原来的密钥加密。";
inline constexpr const char* kDecryptionFailed = "资料没有解密，密码没有取消：%s\r\n资料保持原样，仍然加密。";
inline constexpr const char* kNoKeysMade = "无法生成加密密钥。";
// After a restore of a backup of other keys whose password was not given.
inline constexpr const char* kRestoredArchiveLocked =
    "恢复的资料是用备份时的密码加密的。没有输入那个密码，现在无法读取这些资料。请重新启动程序，输入备份时的密码。";
inline constexpr const char* kConvertedArchiveUnreadable = "资料已经转换完毕，但现在无法读取：%s\r\n请重新启动程序。";

// The whole archive in one file: its backup, the restore from it and the verification
// of every data file.
inline constexpr const char* kBackupFileType = "备份文件 (*.zip)";
inline constexpr const char* kUnspellableBackupPath =
    "这个备份文件的路径中有程序无法处理的字符，请把它移到别的文件夹或改名后再试：";
inline constexpr const char* kPleaseWait = "请稍候";
inline constexpr const char* kBackingUp = "正在备份全部资料…";
inline constexpr const char* kCheckingBackup = "正在检查备份文件…";
inline constexpr const char* kRestoring = "正在从备份恢复全部资料…";
inline constexpr const char* kVerifying = "正在校验全部资料…";
inline constexpr const char* kBackupDone = "备份已完成。\r\n备份文件：%s\r\n大小：%s";
inline constexpr const char* kBackupCancelled = "备份已取消，没有留下备份文件。";
inline constexpr const char* kBackupFailed = "备份没有完成：%s\r\n没有留下备份文件，资料没有改动。";
inline constexpr const char* kBackupRunning = "正在备份全部资料，请等这次备份完成后再开始新的备份。";
// The daily backup into the folder chosen once: the mark of its files' names, and its
// failure, in the notification icon's balloon and again at the next start.
inline constexpr const char* kAutomaticBackupMark = "-自动";
inline constexpr const char* kAutoBackupBalloonTitle = "自动备份没有完成";
inline constexpr const char* kAutoBackupFailed = "自动备份没有完成：%s";
inline constexpr const char* kAutoBackupFailedBefore =
    "上次自动备份没有完成：%s\r\n程序空闲时会再试一次；也可以用“备份全部资料…”重新选择文件夹。";
inline constexpr const char* kOtherJobRunning = "正在进行的工作还没有完成，请稍后再试。";
inline constexpr const char* kRestoreRunning = "正在从备份恢复全部资料，请等恢复完成。";
// The lock of an encrypted archive. %d: how many reminders are due.
inline constexpr const char* kLockedRemindersDue = "有 %d 个提醒到期，请输入密码查看。";
inline constexpr const char* kUnlockCaption = "解锁";
inline constexpr const char* kUnlockLabel = "正在打开加密的资料…";
inline constexpr const char* kUnlockFailed = "加密的资料没有打开，程序仍然锁定：\r\n%s";
inline constexpr const char* kBackupRefused =
    "这个备份文件没有通过检查，没有恢复任何资料，现在的资料没有改动。\r\n有问题的文件：";
inline constexpr const char* kRestoreQuestion =
    "这个备份做于 %s，其中有 %s。\r\n是否用它恢复全部资料？现在的资料会先整个移到程序文件夹中的另一个文件夹里。";
inline constexpr const char* kRestoreDone = "已从备份恢复全部资料。\r\n原来的资料已移到：%s";
inline constexpr const char* kRestoreFailed = "没有恢复：%s\r\n现在的资料没有改动。";
inline constexpr const char* kCloseOtherWindowsFirst = "请先关闭程序中打开的其他窗口，再从备份恢复。";
inline constexpr const char* kVerifiedWhole = "全部资料完好：%llu 个文件都能完整读出。";
inline constexpr const char* kVerifiedNothing = "数据文件夹中还没有需要校验的资料。";
inline constexpr const char* kVerifiedDamaged = "发现 %d 处损坏，请看下面的列表：";
inline constexpr const char* kColumnDamagedName = "名称";
inline constexpr const char* kColumnDamage = "问题";
// The counts of what a backup holds, joined in natural Chinese.
inline constexpr const char* kCountEntries = "%llu 个条目";
inline constexpr const char* kCountContacts = "%llu 个联系人";
inline constexpr const char* kCountEvents = "%llu 件记事";
inline constexpr const char* kCountVersions = "%llu 个历史版本";
inline constexpr const char* kListSeparator = "、";
inline constexpr const char* kNothingInBackup = "没有资料";
// What a backup of an encrypted archive holds, in the question before its restore.
inline constexpr const char* kEncryptedContents = "加密的资料";
inline constexpr const char* kEncryptedContentsWith = "加密的资料（%s）";
inline constexpr const char* kNameProblemSeparator = "：";
inline constexpr const char* kSizeBytes = "%llu 字节";
inline constexpr const char* kSizeScaled = "%.1f %s（%llu 字节）";

}  // namespace folvane::app_texts
