#pragma once

#include <optional>
#include <string>
#include <string_view>

// The recovery code: 140 random bits written as 28 characters of an alphabet without
// look-alikes (digits and capital letters without I, L, O and U), in seven groups of
// four: "7K3M-QX9D-...". The user keeps it on paper; it opens the archive when the
// password is forgotten.
namespace folvane {

// A new code from the system's random source; none when the source fails.
std::optional<std::string> NewRecoveryCode();

// The code as typed, made canonical: spaces and dashes dropped, small letters made
// capital, O read as 0 and I or L as 1. None when what is left is not 28 characters of
// the alphabet. The canonical form (without dashes) is what keys are derived from.
std::optional<std::string> NormalizeRecoveryCode(std::string_view typed);

}  // namespace folvane
