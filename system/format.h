#pragma once

#include <string>

namespace folvane {

// printf-style formatting of the program's texts into a string: every formatted text
// of the program goes through here, never through a fixed-size buffer. Formats and %s
// arguments are code page 936 bytes, copied as bytes.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

}  // namespace folvane
