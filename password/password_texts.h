#pragma once

#include <string>

#include "system/codepage.h"

// The fixed texts that the password subsystem shows, in code page 936.
namespace folvane::password_texts {

inline std::string WrongPassword() { return Cp936("密码错误！"); }
inline std::string NotVerified() { return Cp936("密码未验证，程序将退出！"); }
inline std::string WrongOldPassword() { return Cp936("旧密码不正确，无法更改！"); }
inline std::string EmptyNewPassword() { return Cp936("密码不能为空！"); }
inline std::string RepeatDiffers() { return Cp936("新密码重复输入不同，请确认后重新输入！"); }
inline std::string ChangeFailed() { return Cp936("密码修改失败！"); }
inline std::string Changed() { return Cp936("密码修改成功！"); }
inline std::string RemoveFailed() { return Cp936("密码删除失败！"); }
inline std::string Removed() { return Cp936("密码删除成功！"); }

}  // namespace folvane::password_texts
