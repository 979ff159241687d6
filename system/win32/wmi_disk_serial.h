#pragma once

#include <ostream>
#include <string>

#include "system/machine_stamps.h"

// The disks through the management service over COM: every Win32_PhysicalMedia object,
// its "SerialNumber" and its "Tag". Each query initialises COM (multithreaded) for the
// calling thread and uninitialises it before it returns. The diagnostic lines go to the
// two streams (standard output in the program, which a windowed process does not have).
namespace folvane {

class WmiMedia final : public MediaSource {
 public:
  // programFile: a file or folder on the volume whose disk the written stamp prefers.
  WmiMedia(std::ostream& out, std::wostream& wideOut, std::wstring programFile)
      : out_(out), wideOut_(wideOut), programFile_(std::move(programFile)) {}

  MediaAnswer Query() override;

 private:
  std::ostream& out_;
  std::wostream& wideOut_;
  std::wstring programFile_;
};

// "\\.\PHYSICALDRIVE<n>" of the disk that holds the volume of the path, as the Tag of its
// medium reads; empty when the volume cannot be asked or lies on several disks. Wine's
// volumes answer with no extents at all, so there the written stamp is the first
// medium's (Wine lists one, "WINEHDISK").
std::string DiskTagOfPath(const std::wstring& path);

// How often and how long a failed query is asked again: every 2 s for 2 minutes. The
// service starts within seconds of the desktop on a sound machine, later on a slow or
// busy one; a query that fails costs little, and a run that starts before the service
// would otherwise refuse or misstamp its files until it ends.
inline constexpr int kQueryAttempts = 60;
inline constexpr int kQueryPauseMilliseconds = 2000;

}  // namespace folvane
