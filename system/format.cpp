/*
 * Formats in two passes: vsnprintf with no buffer measures the length, then writes into a string
 * of that size.
 */
#include "system/format.h"

#include <cstdarg>
#include <cstdio>

namespace folvane {

std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  // The measuring pass uses up its list, so it works on a copy.
  va_copy(measuring, arguments);
  int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text;
  if (length > 0) {
    // One byte more for the null vsnprintf writes, cut off after.
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(arguments);
  return text;
}

}  // namespace folvane
