/*
 * Tests the recovery code functions. A fresh code must print as seven dash-separated groups of
 * four alphabet characters and normalize to itself without dashes. Across many draws, codes must
 * use every character and never repeat. A table of typed forms runs through NormalizeRecoveryCode,
 * covering separators, case, look-alike letters and full-width input. It also covers refusals for
 * a wrong length, characters outside the alphabet and stray double-byte or high bytes.
 */
#include "vault/recovery_code.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace folvane {
namespace {

using namespace std::literals;

// The alphabet is written out here rather than taken from the code under test, so a change to the
// alphabet there fails these tests.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// A canonical code of exactly 28 characters; the cases below type it in other ways, or cut or
// stretch it by one character.
const std::string kCanonical = "7K3MQX9D0123456789ABCDEFGHJK";

TEST(RecoveryCode, NewCodeIsSevenGroupsOfFourFromTheAlphabet) {
  std::optional<std::string> code = NewRecoveryCode();
  ASSERT_TRUE(code);
  // This is 28 characters plus the six dashes between seven groups.
  ASSERT_EQ(code->size(), 34u) << *code;
  for (std::size_t i = 0; i < code->size(); ++i) {
    // Positions 4, 9, … 29 hold the dashes: every fifth character.
    if (i % 5 == 4) {
      EXPECT_EQ((*code)[i], '-') << *code;
    } else {
      EXPECT_NE(kAlphabet.find((*code)[i]), std::string_view::npos) << *code;
    }
  }
  // Normalizing a fresh code must give exactly its characters without dashes, so every generated
  // character is one that normalization keeps as it is.
  std::optional<std::string> canonical = NormalizeRecoveryCode(*code);
  ASSERT_TRUE(canonical);
  std::string withoutDashes = *code;
  std::erase(withoutDashes, '-');
  EXPECT_EQ(*canonical, withoutDashes);
}

// Each of the 32 characters turns up among a few thousand drawn: a pick that favoured
// some (a modulo of another size, too few bits) would leave characters out. Missing one
// by chance has a probability below 1e-70.
TEST(RecoveryCode, NewCodesUseEveryCharacterAndDiffer) {
  std::set<char> seen;
  std::set<std::string> codes;
  for (int i = 0; i < 200; ++i) {
    std::optional<std::string> code = NewRecoveryCode();
    ASSERT_TRUE(code);
    codes.insert(*code);
    for (char c : *code) {
      if (c != '-') seen.insert(c);
    }
  }
  EXPECT_EQ(seen, std::set<char>(kAlphabet.begin(), kAlphabet.end()));
  // Two of 200 codes of 140 random bits matching by chance is vanishingly unlikely.
  EXPECT_EQ(codes.size(), 200u);
}

TEST(RecoveryCode, NormalizesWhatUsersType) {
  struct Case {
    const char* what;
    std::string typed;
    std::optional<std::string> canonical;
  };
  // Each case pairs typed text with the canonical code expected, or nullopt where the text must be
  // refused. The "s literals keep embedded zero and high bytes in the string as written.
  const std::vector<Case> cases = {
      {"canonical", kCanonical, kCanonical},
      {"groups with dashes", "7K3M-QX9D-0123-4567-89AB-CDEF-GHJK", kCanonical},
      {"spaces, tabs and line breaks", " 7K3M QX9D\t0123 4567\r\n89AB  CDEF GHJK ", kCanonical},
      {"doubled dashes", "7K3M--QX9D-0123-4567-89AB-CDEF-GHJK-", kCanonical},
      {"small letters", "7k3m-qx9d-0123-4567-89ab-cdef-ghjk", kCanonical},
      {"O read as 0", "7K3M-QX9D-O123-4567-89AB-CDEF-GHJK", kCanonical},
      {"I read as 1", "7K3M-QX9D-0I23-4567-89AB-CDEF-GHJK", kCanonical},
      {"L read as 1", "7K3M-QX9D-0L23-4567-89AB-CDEF-GHJK", kCanonical},
      {"o, i and l small", "7K3MQX9Do1i1l11111ABCDEFGHJK", "7K3MQX9D0111111111ABCDEFGHJK"},
      {"full-width letters and digits",
       "\xA3\xB7\xA3\xEB\xA3\xB3\xA3\xCD\xA3\xAD"
       "QX9D0123456789ABCDEFGHJK"s,
       kCanonical},
      {"ideographic space", "7K3M\xA1\xA1QX9D0123456789ABCDEFGHJK"s, kCanonical},
      {"one character short", kCanonical.substr(0, 27), std::nullopt},
      {"one character long", kCanonical + "0", std::nullopt},
      {"empty", "", std::nullopt},
      {"only dashes", "----", std::nullopt},
      {"U is not in the alphabet", "U" + kCanonical.substr(1), std::nullopt},
      {"punctuation", kCanonical.substr(0, 27) + ".", std::nullopt},
      {"underscore as separator", "7K3M_QX9D0123456789ABCDEFGHJK", std::nullopt},
      {"zero byte", kCanonical.substr(0, 14) + "\0"s + kCanonical.substr(14), std::nullopt},
      {"Chinese character", kCanonical + "\xC2\xEB", std::nullopt},
      // The trail byte 0x41 is 'A' in ASCII, and must not count as one.
      {"double-byte character with an ASCII trail byte", kCanonical.substr(0, 27) + "\x81\x41", std::nullopt},
      {"lone lead byte at the end", kCanonical + "\xA3", std::nullopt},
      {"byte 0x80",
       kCanonical.substr(0, 27) + "\x80"
                                  "A",
       std::nullopt},
      {"full-width form of a character outside the alphabet", kCanonical.substr(0, 27) + "\xA3\xD5", std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the case in any failure message, since the loop's expectations otherwise look alike.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NormalizeRecoveryCode(c.typed), c.canonical);
  }
}

}  // namespace
}  // namespace folvane
