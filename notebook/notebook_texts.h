#pragma once

// The fixed texts of the notebook and its reminders, UTF-8 here and code page 936 once
// passed through Cp936(). "%d" takes a number of minutes.
namespace folvane::notebook_texts {

// Loading and saving Data/Events.dat.
inline constexpr const char* kDamaged = "记事本数据损坏，该功能可能无法正常使用！";
inline constexpr const char* kForeignOwner = "记事本数据非本机用户所有，请检查权限！";
// Followed by the file's path and the system's reason, each on a line of its own.
inline constexpr const char* kCannotReadNow =
    "记事本数据现在无法读取，文件可能正被其他程序使用。文件保持原样，打开记事本时将再次读取。";
// The second line after a refusal, followed by the path of the kept file on a line of
// its own: the file will be renamed aside, not overwritten.
inline constexpr const char* kRefusedKeptAs = "更改将存入新的记事本，原文件将改名保留为：";
inline constexpr const char* kCannotSave = "记事本数据无法保存，本次的更改没有写入文件！";

// The event editor.
inline constexpr const char* kTooManyCharacters = "字数过多！";
inline constexpr const char* kNameRequired = "必须输入名称！";
inline constexpr const char* kDateIncomplete = "日期不完整！";
inline constexpr const char* kEndDateEarlier = "结束日期早于开始日期！";
inline constexpr const char* kEndTimeEarlier = "结束时间早于开始时间！";

// The interval lists of the editor and the interval column of the notebook list.
inline constexpr const char* kMinutes = "%d分钟";

// The notebook list.
inline constexpr const char* kColumnName = "名称";
inline constexpr const char* kColumnContent = "内容";
inline constexpr const char* kColumnStart = "开始时间";
inline constexpr const char* kColumnEnd = "结束时间";
inline constexpr const char* kColumnRepeat = "重复方式";
inline constexpr const char* kColumnInterval = "提示间隔";
inline constexpr const char* kRepeatOnce = "一次";
inline constexpr const char* kDeleteQuestion = "确定删除该项么？";

// The window of missed reminders: its caption and columns, and how long ago an event was
// due ("%d" is a number of minutes, hours or days).
inline constexpr const char* kMissedCaption = "错过的提醒";
inline constexpr const char* kColumnDue = "到期时间";
inline constexpr const char* kColumnAgo = "已过去";
inline constexpr const char* kMinutesAgo = "%d 分钟前";
inline constexpr const char* kHoursAgo = "%d 小时 %d 分钟前";
inline constexpr const char* kDaysAgo = "%d 天 %d 小时前";

// The reminder popup's snooze choice and its lengths.
inline constexpr const char* kSnooze = "稍后提醒";
inline constexpr const char* kSnooze5Minutes = "5 分钟";
inline constexpr const char* kSnooze10Minutes = "10 分钟";
inline constexpr const char* kSnooze30Minutes = "30 分钟";
inline constexpr const char* kSnooze1Hour = "1 小时";
inline constexpr const char* kOk = "确定";

}  // namespace folvane::notebook_texts
