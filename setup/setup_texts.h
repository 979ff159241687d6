#pragma once

// The fixed texts of the installer, UTF-8; Cp936() turns them into what the user reads.
namespace folvane::setup_texts {

inline constexpr const char* kDefaultTarget = "D:\\Brinmoor\\Folvane";
inline constexpr const char* kPickFolderTitle = "请选择目录：";
inline constexpr const char* kInstalled = "安装完成！";
inline constexpr const char* kOnWindowsDrive = "请勿将软件安装到系统路径！";
inline constexpr const char* kFolderRefused = "该目录不能安装本软件，请另外选择路径！";
inline constexpr const char* kInstallFailed = "安装失败！";
inline constexpr const char* kProgramInUse =
    "目标目录中的Folvane.exe正在运行，无法覆盖。请先完全退出该程序，再重新安装！";

}  // namespace folvane::setup_texts
