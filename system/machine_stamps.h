#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/owner_stamp.h"

// What this run knows of the machine's disks, for the owner stamps of the data files.
// A stamp made from the serial of any disk attached now is this machine's: a second
// disk, a card reader or a new system disk must not turn the user's own files into
// another machine's. New files get one stamp that stays the same for the whole run.
//
// The management service may not answer yet when the program starts with Windows, so
// the query is asked again in the background for a while. Until it answers the
// machine is Pending: readers refuse nothing for its stamp, and writers never put a
// zero stamp on a file that had a real one (StampForWriting).
namespace folvane {

struct MachineStamps {
  enum class State {
    Pending,   // the query has not answered yet; it is being asked again
    Known,     // at least one disk gave its serial
    NoSerial,  // the service answered without a serial, or never answered: the stamp is zero
  };
  State state = State::Pending;
  // The stamp new data files get; zero unless Known.
  OwnerStamp written{};
  // Every stamp that counts as this machine's: one per disk with a serial when Known,
  // the zero stamp when NoSerial, none while Pending. Known also holds the zero stamp
  // when this run had to write a file with it while Pending, so the run can read back
  // what it wrote.
  std::vector<OwnerStamp> local;

  bool IsLocal(const OwnerStamp& stamp) const;
  bool Settled() const { return state != State::Pending; }
};

// The current knowledge. Never blocks.
MachineStamps ThisMachine();
// Waits up to that long for the query to settle (Known or NoSerial), then the
// knowledge as it stands; returns at once when it is settled already.
MachineStamps WaitForMachine(int milliseconds);
// The knowledge for reading a data file: the first read of a run waits for the first
// answer of the query (as long as kFirstAnswerWait), every later one never waits.
MachineStamps MachineForFiles();

// The stamp of a data file about to be written over a file whose stamp was previous
// (nothing for a new file). Settled: the machine's written stamp. Pending: the file
// keeps the stamp it had, so that it stays this run's; a new file, or one with the
// zero stamp, waits for the query up to kWriteWait and then takes the written stamp;
// should it still be pending, the file is saved with the zero stamp all the same (the
// user's change is never lost) and the rest of the run takes the zero stamp as its own.
OwnerStamp StampForWriting(const std::optional<OwnerStamp>& previous);

// How long the first read of a run waits for the service (it answers in well under a
// second when it runs), and how long a write that has no stamp to keep waits for it.
inline constexpr int kFirstAnswerWait = 5000;
inline constexpr int kWriteWait = 10000;

// One physical medium as the management service lists it.
struct DiskMedium {
  std::string serial;  // in code page 936; may be empty
  std::string tag;     // "\\.\PHYSICALDRIVE0"
};

// What one query of the media came to.
struct MediaAnswer {
  enum class Outcome {
    Listed,  // the service answered with its media (perhaps none, perhaps without serials)
    Failed,  // the service could not be asked now; a later query may succeed
  };
  Outcome outcome = Outcome::Failed;
  std::vector<DiskMedium> media;  // with Listed, in the order listed
  // The tag of the disk that holds the program folder, empty when it is not known.
  std::string programDisk;
};

// Where the media come from: the management service in the program, a script in tests.
class MediaSource {
 public:
  virtual ~MediaSource() = default;
  virtual MediaAnswer Query() = 0;
};

// The stamps of listed media. Every medium with a serial is local. The written stamp
// is that of the disk holding the program folder, whose Data moves with it to another
// computer; when that disk is not known (or has no serial), the first medium listed with
// a serial. No medium with a serial: NoSerial, the zero stamp.
MachineStamps StampsOfMedia(const std::vector<DiskMedium>& media, std::string_view programDisk);

// The one owner of what the run knows; safe to use from any thread. The query thread
// calls Attempt() until it returns false, pausing between the calls.
class MachineKnowledge {
 public:
  // attempts: how many failed queries settle the run as NoSerial. With none, nothing
  // queries: the knowledge is only Set, and the waits return at once.
  MachineKnowledge(MediaSource& source, int attempts) : source_(source), attemptsLeft_(attempts) {}

  // One query. False when no further attempt is due: the knowledge is settled.
  bool Attempt();

  MachineStamps Current() const;
  MachineStamps WaitForSettled(int milliseconds) const;
  MachineStamps WaitForFirstAnswer(int milliseconds) const;

  // A file was written with the zero stamp while Pending: the run reads it back.
  void NoteZeroStampWritten();

  // Test seam: the knowledge as given, as if a query had come to it.
  void Set(const MachineStamps& stamps);

 private:
  MachineStamps CurrentLocked() const;

  MediaSource& source_;
  int attemptsLeft_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  MachineStamps stamps_;
  bool answered_ = false;  // the first attempt has ended
  bool zeroWritten_ = false;
};

// The run's one knowledge, made by the platform: on Windows its first use starts the
// query thread; natively it is what the tests set (NoSerial until then).
MachineKnowledge& TheMachine();

// The stamp written while the machine is as given, or nothing when the write must wait
// for the query (Pending, and no stamp to keep). The rule of StampForWriting without
// the waiting.
std::optional<OwnerStamp> WrittenStampFor(const MachineStamps& machine, const std::optional<OwnerStamp>& previous);

}  // namespace folvane
