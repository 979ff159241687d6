#pragma once

#include <string>

namespace folvane {

// The bytes of an RCDATA resource of the program, or the empty text when it is missing.
std::string ResourceData(int id);

}  // namespace folvane
