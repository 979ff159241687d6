#pragma once

// The fixed texts of the entry container, UTF-8 here and code page 936 once passed
// through Cp936(). "%s" takes a code page 936 name or path.
namespace folvane::entry_texts {

inline constexpr const char* kDamaged = "文件已损坏！";
inline constexpr const char* kWrongFormat = "文件版本不正确或格式错误！";
inline constexpr const char* kForeignOwner = "文件非本地用户建立，您没有权限查看！";
inline constexpr const char* kCapacityReached = "条目容量已经达到上限，不能继续添加文件！";
inline constexpr const char* kOverwriteQuestion = "文件 %s 已经存在，是否覆盖？";
inline constexpr const char* kNotStored = "当前文件未保存入系统，请保存后打开！";
inline constexpr const char* kCannotExtract = "暂时无法打开该文件，可能由于文件已经打开或被占用！";
inline constexpr const char* kTooBigOrEmpty = "文件 %s 太大或为空，不能加入条目！";

}  // namespace folvane::entry_texts
