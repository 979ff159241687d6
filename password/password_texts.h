#pragma once

// The fixed texts that the password subsystem shows, UTF-8 here; Cp936() turns them into
// what the user reads.
namespace folvane::password_texts {

inline constexpr const char* kWrongPassword = "密码错误！";
inline constexpr const char* kNotVerified = "密码未验证，程序将退出！";
inline constexpr const char* kWrongOldPassword = "旧密码不正确，无法更改！";
inline constexpr const char* kEmptyNewPassword = "密码不能为空！";
inline constexpr const char* kRepeatDiffers = "新密码重复输入不同，请确认后重新输入！";
inline constexpr const char* kChangeFailed = "密码修改失败！";
inline constexpr const char* kChanged = "密码修改成功！";
inline constexpr const char* kRemoveFailed = "密码删除失败！";
inline constexpr const char* kRemoved = "密码删除成功！";

}  // namespace folvane::password_texts
