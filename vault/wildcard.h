#pragma once

#include <string_view>

// The wildcards of a folder listing as Windows reads them, for the names that exist only
// in the vault's index: "*" stands for any run of characters, none included, "?" for one
// character (a double-byte character of code page 936 is one), "*.*" for every name, and
// ASCII letters match in either case, as Windows compares file names.
namespace folvane {

bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace folvane
