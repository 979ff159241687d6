#pragma once

#include <ostream>
#include <string>

// The disk serial through the management service over COM: Win32_PhysicalMedia, the
// first object only, its "SerialNumber". Each query initialises COM for the calling
// thread and uninitialises it before it returns. The diagnostic lines go to the two
// streams (standard output in the program, which a windowed process does not have).
namespace folvane {

class WmiDiskSerial {
 public:
  WmiDiskSerial(std::ostream& out, std::wostream& wideOut) : out_(out), wideOut_(wideOut) {}

  // The kept text. Queries until one succeeds; a failed query leaves the text as it was.
  const std::string& Get();

 private:
  bool Query();

  std::ostream& out_;
  std::wostream& wideOut_;
  std::string kept_;
  bool known_ = false;
};

}  // namespace folvane
