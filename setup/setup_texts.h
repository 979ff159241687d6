#pragma once

#include "resources/product_identity.h"

// The fixed texts of the installer, UTF-8; Cp936() turns them into what the user reads.
namespace folvane::setup_texts {

inline constexpr const char* kDefaultTarget = "D:\\Brinmoor\\" FOLVANE_PROGRAM_NAME;
inline constexpr const char* kPickFolderTitle = "请选择目录：";
inline constexpr const char* kInstalled = "安装完成！";
inline constexpr const char* kOnWindowsDrive = "请勿将软件安装到系统路径！";
inline constexpr const char* kFolderRefused = "该目录不能安装本软件，请另外选择路径！";
inline constexpr const char* kInstallFailed = "安装失败！";
inline constexpr const char* kProgramInUse =
    "目标目录中的" FOLVANE_PROGRAM_FILE "正在运行，无法覆盖。请先完全退出该程序，再重新安装！";

inline constexpr const char* kEndRunningProgramQuestion = FOLVANE_DISPLAY_NAME " 正在运行，是否关闭它并继续安装？";
inline constexpr const char* kProgramNotEnded = FOLVANE_DISPLAY_NAME " 没有退出，未做任何更改。";

// Followed by the folders that go, one to a line, each with its size.
inline constexpr const char* kRemoveDataQuestion = "将永久删除以下文件夹及其中的所有文件：\n%s\n是否继续？";
inline constexpr const char* kFolderWithSize = "%s（%s）";
inline constexpr const char* kBytes = "字节";
inline constexpr const char* kUninstalled = FOLVANE_DISPLAY_NAME " 已卸载。";
inline constexpr const char* kUninstalledDataKept = FOLVANE_DISPLAY_NAME " 已卸载。您的数据仍保留在：\n%s";
inline constexpr const char* kFileNotRemoved = "无法删除 %s，卸载未完成。";
inline constexpr const char* kRegistrationNotRemoved = "无法删除 " FOLVANE_DISPLAY_NAME " 的卸载信息，卸载未完成。";
inline constexpr const char* kDataNotRemoved = FOLVANE_DISPLAY_NAME " 已卸载，但数据文件夹未能全部删除：\n%s";
inline constexpr const char* kNotInstalled = "没有找到已安装的 " FOLVANE_DISPLAY_NAME "。";

}  // namespace folvane::setup_texts
