#pragma once

// The fixed texts of the address book, UTF-8 here and code page 936 once passed through
// Cp936().
namespace folvane::addressbook_texts {

inline constexpr const char* kUnavailable = "通讯录不可用，数据可能损坏！";
// Followed by the file's path and the system's reason, each on a line of its own.
inline constexpr const char* kCannotOpenNow =
    "通讯录现在无法打开，文件可能正被其他程序使用。通讯录文件保持原样，请稍后再试。";
inline constexpr const char* kForeignOwner = "通讯录文件用户权限错误！";
inline constexpr const char* kEmptyName = "姓名不能为空！";
inline constexpr const char* kDeleteQuestion = "确定删除当前选中联系人么？";
inline constexpr const char* kCloseWithoutSavingQuestion = "通讯录未能保存。是否放弃本次的更改并关闭？";

// The ten keys of every contact, in the order of display and of writing.
inline constexpr const char* kMobile = "手机";
inline constexpr const char* kHomePhone = "家庭座机";
inline constexpr const char* kOffice = "办公室";
inline constexpr const char* kFax = "传真";
inline constexpr const char* kQq = "QQ";
inline constexpr const char* kEmail = "邮箱";
inline constexpr const char* kAddress = "地址";
inline constexpr const char* kRemarks = "备注";
inline constexpr const char* kPosition = "职务";
inline constexpr const char* kOccupation = "职业";

// Dialog texts set by the program.
inline constexpr const char* kModify = "修改";
inline constexpr const char* kSave = "保存";
inline constexpr const char* kItemColumn = "项目";
inline constexpr const char* kContentColumn = "内容";
inline constexpr const char* kListFace = "黑体";

}  // namespace folvane::addressbook_texts
