#pragma once

#include <optional>
#include <string>

// The machine's identity for the owner stamp of the data files: the serial number of
// the first physical medium that the management service lists, in code page 936. It
// may be empty.
namespace folvane {

// What one query of the serial came to.
struct DiskSerialAnswer {
  enum class Outcome {
    Serial,
    // The machine gave no serial (no service, no medium, no text): asking again in the
    // same run gives the same answer.
    Failed,
    // The calling thread cannot ask now (a file dialog put it into a single-threaded
    // apartment): another call may succeed.
    NotNow,
  };
  Outcome outcome = Outcome::Failed;
  std::string serial;  // with Serial only
};

// Where the serial comes from: the management service in the program, a stand-in in
// tests.
class DiskSerialSource {
 public:
  virtual ~DiskSerialSource() = default;
  virtual DiskSerialAnswer Query() = 0;
};

// The serial for the rest of the run. The query is slow, and the data files are opened
// at every keystroke of the search, so the source is asked until it answers or fails
// for good, and never again: a serial is kept, and so is a failure, which leaves the
// text empty. Only a query the calling thread could not make is repeated at the next
// call.
class KeptDiskSerial {
 public:
  explicit KeptDiskSerial(DiskSerialSource& source) : source_(source) {}
  const std::string& Get();

 private:
  DiskSerialSource& source_;
  std::string kept_;
  bool settled_ = false;
};

// The kept serial of this machine.
const std::string& GetDiskSerial();

}  // namespace folvane
