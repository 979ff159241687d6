#include "vault/recovery_code.h"

#include <array>
#include <cstdint>

#include "system/crypto.h"

namespace folvane {
namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
static_assert(kAlphabet.size() == 32, "five bits a character");
constexpr std::size_t kCodeLength = 28;
constexpr std::size_t kGroupLength = 4;

// Code page 936 writes the full-width forms of ASCII (what an input method in full-width
// mode types) as 0xA3 followed by the ASCII byte with its top bit set, and the
// ideographic space as 0xA1 0xA1.
constexpr unsigned char kFullWidthLead = 0xA3;
constexpr unsigned char kSymbolLead = 0xA1;

bool IsSeparator(char c) { return c == ' ' || c == '-' || c == '\t' || c == '\r' || c == '\n'; }

// The canonical character for one typed ASCII character; 0 for one outside the code.
char CanonicalOf(char typed) {
  char c = typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 'a' + 'A') : typed;
  if (c == 'O') return '0';
  if (c == 'I' || c == 'L') return '1';
  return kAlphabet.find(c) == std::string_view::npos ? '\0' : c;
}

// One character of the typed text, ASCII whatever form it was typed in; 0 for any other
// character. A double-byte character is taken whole, so that its trail byte (which may
// fall in the ASCII range) is never read as a letter of its own.
char AsciiAt(std::string_view typed, std::size_t& at) {
  auto lead = static_cast<unsigned char>(typed[at++]);
  if (lead < 0x80) return static_cast<char>(lead);
  if (lead == 0x80 || lead == 0xFF || at == typed.size()) return '\0';
  auto trail = static_cast<unsigned char>(typed[at++]);
  if (lead == kSymbolLead && trail == 0xA1) return ' ';
  if (lead == kFullWidthLead && trail >= 0xA1 && trail <= 0xFE) return static_cast<char>(trail - 0x80);
  return '\0';
}

}  // namespace

// 256 is a multiple of 32, so the low five bits of a random byte are an unbiased pick of
// one character: no byte is thrown away and none is favoured.
std::optional<std::string> NewRecoveryCode() {
  std::array<std::uint8_t, kCodeLength> random{};
  if (!RandomBytes(random)) return std::nullopt;
  std::string code;
  for (std::size_t i = 0; i < random.size(); ++i) {
    if (i > 0 && i % kGroupLength == 0) code.push_back('-');
    code.push_back(kAlphabet[random[i] & 0x1F]);
  }
  WipeMemory(random.data(), random.size());
  return code;
}

std::optional<std::string> NormalizeRecoveryCode(std::string_view typed) {
  std::string canonical;
  for (std::size_t at = 0; at < typed.size();) {
    char c = AsciiAt(typed, at);
    if (IsSeparator(c)) continue;
    char kept = CanonicalOf(c);
    if (kept == '\0' || canonical.size() == kCodeLength) {
      WipeString(canonical);
      return std::nullopt;
    }
    canonical.push_back(kept);
  }
  if (canonical.size() != kCodeLength) {
    WipeString(canonical);
    return std::nullopt;
  }
  return canonical;
}

}  // namespace folvane
