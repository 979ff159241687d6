#include "password/password_field.h"

#include "password/stored_password.h"
#include "system/codepage.h"
#include "system/crypto.h"

namespace folvane {
namespace {

constexpr UINT kCodePage = 936;

}  // namespace

// A character gives at least one byte, so the first kPasswordCapacity characters hold
// every byte that can count.
std::string TakePasswordField(HWND dialog, int id) {
  wchar_t wide[kPasswordCapacity + 1] = {};
  char bytes[2 * kPasswordCapacity + 2] = {};
  int length = GetDlgItemTextW(dialog, id, wide, static_cast<int>(std::size(wide)));
  int byteCount =
      WideCharToMultiByte(kCodePage, 0, wide, length, bytes, static_cast<int>(sizeof bytes) - 1, nullptr, nullptr);
  std::string text;
  text.reserve(kPasswordCapacity);
  text = Cp936Prefix(std::string_view(bytes, static_cast<std::size_t>(byteCount)), kPasswordCapacity);
  WipeMemory(wide, sizeof wide);
  WipeMemory(bytes, sizeof bytes);
  return text;
}

}  // namespace folvane
