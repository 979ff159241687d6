#pragma once

// The fixed texts that the password subsystem shows, UTF-8 here; Cp936() turns them into
// what the user reads.
namespace folvane::password_texts {

// The password dialog of an encrypted archive.
inline constexpr const char* kDecryptQuestion =
    "取消密码后，全部资料将解密，变回不加密的普通文件，任何拿到 Data 文件夹的人都能读取。确定要取消密码吗？";
inline constexpr const char* kAutoLockMinutesMissing = "请填写自动锁定的分钟数（填 0 则从不自动锁定）。";

inline constexpr const char* kWrongPassword = "密码错误！";
inline constexpr const char* kNotVerified = "密码未验证，程序将退出！";
inline constexpr const char* kWrongOldPassword = "旧密码不正确，无法更改！";
inline constexpr const char* kEmptyNewPassword = "密码不能为空！";
inline constexpr const char* kRepeatDiffers = "新密码重复输入不同，请确认后重新输入！";
inline constexpr const char* kChangeFailed = "密码修改失败！";
inline constexpr const char* kChanged = "密码修改成功！";
inline constexpr const char* kRemoveFailed = "密码删除失败！";
inline constexpr const char* kRemoved = "密码删除成功！";

// An encrypted archive: its key files, the recovery code, a new password after it.
inline constexpr const char* kKeyHeaderDamaged =
    "资料的密钥文件已损坏，无法打开资料。\r\n备份中的密钥文件仍可以用恢复码打开：请从备份恢复。";
inline constexpr const char* kKeyHeaderDamagedWhileOpen = "资料的密钥文件已损坏，无法核对旧密码。";
inline constexpr const char* kWrongRecoveryCode = "恢复码不正确！";
inline constexpr const char* kNewPasswordNotSaved = "新密码没能保存，资料这次照常打开；下次启动时仍需使用恢复码。";
inline constexpr const char* kOtherKeys = "资料的密钥已被更换，无法用这个密码解锁。请退出程序后重新启动。";

}  // namespace folvane::password_texts
