#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/file_access.h"
#include "system/owner_stamp.h"

// Giving a stamped data file (an entry container, the address book, the notebook)
// another owner stamp, so that an archive made on another machine or disk opens here.
// Only the 256 bytes of the stamp change; every other byte and the last-write time stay.
namespace folvane {

enum class RestampOutcome {
  Restamped,   // the file carries the stamp now (also when it did already)
  NotStamped,  // it does not start with the magic and a whole stamp: left as it is
  Failed,      // left as it was, for the reason in error
};

struct RestampResult {
  RestampOutcome outcome = RestampOutcome::Restamped;
  FileError error;
  bool ok() const { return outcome == RestampOutcome::Restamped; }
};

// The file is copied, streaming through buffer (its size sets the step; a container may
// be far larger than memory), into "<path>.new" with the new stamp; the copy gets the
// old file's last-write time and is flushed, and only then put in the old file's place
// in one step. Whenever it stops (a failure, or the process ending), the file at path is
// the old one or the new one, whole.
RestampResult RestampFile(FileAccess& files, const std::string& path, std::string_view magic, const OwnerStamp& stamp,
                          std::vector<std::uint8_t>& buffer);

// The name of the copy beside path.
std::string RestampCopyOf(const std::string& path);

}  // namespace folvane
