#pragma once

// The fixed texts of the version store, UTF-8 here and code page 936 once passed
// through Cp936().
namespace folvane::history_texts {

// One box for a save whose earlier versions could not all be kept; the system's reason
// follows on a line of its own.
inline constexpr const char* kVersionsNotKept =
    "条目已经保存，但被替换或删除的旧版本没能存入历史版本（Data\\History），以后无法恢复这些旧版本。";

}  // namespace folvane::history_texts
