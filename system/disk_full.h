#pragma once

#include "system/file_access.h"

namespace folvane {

// The platform's error of a disk without room for what is to be written, for work that
// measures the free space before it starts and refuses to begin what cannot end.
FileError DiskFullError();

}  // namespace folvane
