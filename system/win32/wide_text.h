#pragma once

#include <optional>
#include <string>
#include <string_view>

// The boundary between the model's code page 936 bytes and the UTF-16 of the Win32
// W functions. Always code page 936, never the process's ANSI code page, so the
// program behaves the same under every Windows display language.
namespace folvane {

std::wstring Widen(std::string_view cp936);
// The same into a buffer that the caller keeps from text to text, ended by a null
// character: one call into the platform and no allocation once the buffer has grown.
// Returns the buffer's text.
const wchar_t* WidenInto(std::string_view cp936, std::wstring& buffer);
std::string Narrow(std::wstring_view wide);
// The code page 936 text of a name the system gave, or none when the code page lacks one
// of its characters.
std::optional<std::string> NarrowExactly(std::wstring_view wide);
std::wstring WidenUtf8(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace folvane
