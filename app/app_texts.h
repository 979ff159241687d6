#pragma once

// The fixed texts of the main window, UTF-8 here and code page 936 once passed through
// Cp936().
namespace folvane::app_texts {

// The preview frame when the selected file has no picture to show, and the face it is
// written in.
inline constexpr const char* kNoPreview = "无预览";
inline constexpr const char* kNoPreviewFace = "宋体";

}  // namespace folvane::app_texts
