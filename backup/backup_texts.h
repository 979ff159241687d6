#pragma once

// The fixed texts of the backup and of the check of the data files, UTF-8 here and code
// page 936 once passed through Cp936().
namespace folvane::backup_texts {

// The default file name: the display name, this word, then the date and time.
inline constexpr const char* kBackupWord = "备份";

// What is wrong with a file of a backup, after its name.
inline constexpr const char* kUnreadable = "无法读取";
inline constexpr const char* kNotZip = "不是有效的 ZIP 文件";
inline constexpr const char* kNoManifest = "缺少备份清单";
inline constexpr const char* kBadManifest = "备份清单已损坏";
inline constexpr const char* kMissing = "清单中有，备份中缺失";
inline constexpr const char* kExtra = "不在清单中";
inline constexpr const char* kTwice = "重复出现";
inline constexpr const char* kUnsafeName = "文件名不安全";
inline constexpr const char* kUnsupported = "存储方式不受支持";
inline constexpr const char* kSizeWrong = "大小不符";
inline constexpr const char* kHashWrong = "内容校验失败";

// What is wrong with a data file in place, after its name.
inline constexpr const char* kDamageUnreadable = "无法读取";
inline constexpr const char* kDamageWrongFormat = "格式不对";
inline constexpr const char* kDamageDamaged = "已损坏（内容不完整）";
inline constexpr const char* kDamageForeignOwner = "由其他电脑建立，本机无权读取";
inline constexpr const char* kDamageHashWrong = "内容与校验值不符";
inline constexpr const char* kDamageMissing = "文件缺失";
inline constexpr const char* kDamageFailedCheck = "已损坏（校验不通过）";

// One line of a list: the name, a colon, what is wrong.
inline constexpr const char* kProblemLine = "%s：%s";
inline constexpr const char* kAllWhole = "全部资料完好。";
// Before the list when the check was stopped half-way.
inline constexpr const char* kVerificationCancelled = "校验已中止，以下为中止前的结果：";

}  // namespace folvane::backup_texts
