/*
 * Checks MatchesWildcard against a table of patterns, names and expected results, then against
 * hand-built byte pairs whose second byte lies among the ASCII capitals. Together they cover case
 * folding, runs of "*", counting by "?" and code page 936 characters.
 */
#include "vault/wildcard.h"

#include <gtest/gtest.h>

#include <string>

#include "system/codepage.h"

namespace folvane {
namespace {

TEST(MatchesWildcard, FollowsTheListingsOfWindows) {
  struct Case {
    const char* pattern;
    std::string name;
    bool matches;
  };
  const std::string entry = Cp936("日记") + ".dpg";
  // The "*a*a*a*b" rows make the last "*" retry at every position of twenty letters, failing only
  // for want of a final "b".
  const Case cases[] = {
      {"*", "alpha.dpg", true},
      {"*", ".", true},
      {"*", "..", true},
      {"*.*", "no-extension", true},
      {"*.*", ".", true},
      {"*.dpg", "alpha.dpg", true},
      {"*.dpg", "alpha.DPG", true},
      {"*.DPG", "alpha.dpg", true},
      {"*.dpg", "alpha.dpg.new", false},
      {"*.dpg", "alpha.dpgx", false},
      {"*.dpg", ".dpg", true},
      {"*.dpg", "dpg", false},
      {"a*", "alpha", true},
      {"a*", "beta", false},
      {"*a", "alpha", true},
      {"*ph*", "alpha", true},
      {"*ph*", "alpa", false},
      {"a?pha", "alpha", true},
      {"a?pha", "apha", false},
      {"?", "", false},
      {"", "", true},
      {"", "a", false},
      {"alpha", "ALPHA", true},
      {"*.dpg.recycling*", "x.dpg.recycling", true},
      {"*.dpg.recycling*", "x.dpg.recycling12", true},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaa", false},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaab", true},
      {"*.dpg", entry, true},
      // A double-byte character is one character for "?".
      {"??.dpg", entry, true},
      {"????.dpg", entry, false},
  };
  for (const Case& c : cases) {
    // Printing the pattern and the name identifies the row that failed.
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

// The second byte of a double-byte character may lie among the ASCII capitals: it is no
// letter, so it matches only itself.
TEST(MatchesWildcard, SecondBytesOfDoubleByteCharactersAreNoLetters) {
  const std::string upper =
      "\x81"
      "A";
  const std::string lower =
      "\x81"
      "a";
  EXPECT_TRUE(MatchesWildcard(upper, upper));
  EXPECT_FALSE(MatchesWildcard(upper, lower));
  // "?" takes both bytes as one character, which leaves nothing for "a" to match.
  EXPECT_FALSE(MatchesWildcard("?a", upper));
  EXPECT_TRUE(MatchesWildcard("?", upper));
}

}  // namespace
}  // namespace folvane
