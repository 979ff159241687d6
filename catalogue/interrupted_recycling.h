#pragma once

#include <string>
#include <vector>

#include "system/file_access.h"
#include "system/user_interface.h"

// A delete puts a second name beside the container while the Recycle Bin takes it
// (system/recycling_name.h). When the process ends in between, that name is all that is
// left of the entry, or a hidden copy of one that is still there. Start-up repairs both
// before anything lists Data.
namespace folvane {

struct RecyclingRepair {
  // Entries whose container was missing and came back from their second name.
  std::vector<std::string> putBack;
  // Second names removed because their container was there: names of the same file.
  std::vector<std::string> removed;
  // Entries whose second name could not be put back; the user has been told.
  std::vector<std::string> notPutBack;
};

// Goes through the second names of containers in Data. A second name of another file
// than the container of its name is left as it is: what it holds cannot be told apart
// from an entry of the user's.
RecyclingRepair RepairInterruptedRecycling(FileAccess& files, UserInterface& ui);

}  // namespace folvane
