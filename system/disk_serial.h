#pragma once

#include <string>

// The machine's identity for the owner stamp of the data files: the serial number of
// the first physical medium that the management service lists, in code page 936. It
// may be empty. Once a query has succeeded its text is kept and returned without a new
// query, so the identity stays the same for the rest of the process even when a later
// query would fail (as it does in a thread that a file dialog put into a single-threaded
// apartment).
namespace folvane {

const std::string& GetDiskSerial();

}  // namespace folvane
