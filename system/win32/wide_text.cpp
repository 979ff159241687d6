#include "system/win32/wide_text.h"

#include <windows.h>

#include "system/codepage.h"

namespace folvane {
namespace {

constexpr UINT kCodePage = 936;

std::wstring WideFrom(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// A character that code page 936 lacks becomes "?", never a look-alike ("ñ" is not "n"):
// no file name holds "?", so a name that cannot be spelled never names another file.
// UTF-8 takes no such flag.
std::string NarrowTo(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  DWORD flags = codePage == kCodePage ? WC_NO_BEST_FIT_CHARS : 0;
  int length =
      WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                      nullptr);
  return text;
}

}  // namespace

std::wstring Widen(std::string_view cp936) { return WideFrom(kCodePage, cp936); }

// A byte of code page 936 never gives more than one UTF-16 unit, so the text's size in
// bytes bounds its wide size. Below 0x80 the code page is ASCII, unit for byte: a name
// of such bytes only, as many are, needs no call into the platform.
const wchar_t* WidenInto(std::string_view cp936, std::wstring& buffer) {
  if (buffer.size() < cp936.size() + 1) buffer.resize(cp936.size() + 1);
  std::size_t ascii = 0;
  while (ascii < cp936.size() && static_cast<unsigned char>(cp936[ascii]) < 0x80) {
    buffer[ascii] = static_cast<wchar_t>(cp936[ascii]);
    ++ascii;
  }
  int length = ascii == cp936.size() ? static_cast<int>(ascii)
                                     : MultiByteToWideChar(kCodePage, 0, cp936.data(), static_cast<int>(cp936.size()),
                                                           buffer.data(), static_cast<int>(buffer.size()));
  buffer[static_cast<std::size_t>(length)] = L'\0';
  return buffer.c_str();
}

std::string Narrow(std::wstring_view wide) { return NarrowTo(kCodePage, wide); }

std::optional<std::string> NarrowExactly(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  BOOL lacking = FALSE;
  int length = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, &lacking);
  if (length <= 0 || lacking) return std::nullopt;
  return Narrow(wide);
}

std::wstring WidenUtf8(std::string_view utf8) { return WideFrom(CP_UTF8, utf8); }

std::string Utf8(std::wstring_view wide) { return NarrowTo(CP_UTF8, wide); }

std::string Cp936(std::string_view utf8) { return NarrowTo(kCodePage, WideFrom(CP_UTF8, utf8)); }

std::string Utf8FromCp936(std::string_view cp936) { return NarrowTo(CP_UTF8, WideFrom(kCodePage, cp936)); }

}  // namespace folvane
