/*
 * Converts text between UTF-8 and code page 936 with iconv, opening a converter per call and
 * draining output through a 4096-byte buffer.
 */
#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "system/codepage.h"

namespace folvane {
namespace {

std::string Convert(std::string_view text, const char* from, const char* to) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, outPtr);
    // E2BIG only means the buffer filled; its bytes are already appended and the loop goes on. Any
    // other failure, an invalid or cut-off sequence, costs one input byte.
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // Skip the byte that cannot be converted, as the platform does with a "?".
      out.push_back('?');
      ++in;
      --inLeft;
    }
  }
  iconv_close(converter);
  return out;
}

}  // namespace

std::string Cp936(std::string_view utf8) { return Convert(utf8, "UTF-8", "CP936"); }

std::string Utf8FromCp936(std::string_view cp936) { return Convert(cp936, "CP936", "UTF-8"); }

}  // namespace folvane
