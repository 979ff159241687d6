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

}  // namespace folvane::app_texts
