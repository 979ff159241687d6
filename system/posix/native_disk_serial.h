#pragma once

#include <string>

// Native builds have no management service: tests, fuzzers and benchmarks say which
// serial the machine has. It is empty until set.
namespace folvane {

void SetNativeDiskSerial(std::string serial);

}  // namespace folvane
