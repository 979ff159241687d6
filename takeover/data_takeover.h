#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/file_access.h"
#include "system/machine_stamps.h"
#include "system/owner_stamp.h"
#include "system/progress.h"
#include "system/settings_file.h"
#include "system/user_interface.h"

// Taking over an archive that was made on another computer or disk: its data files carry
// that machine's owner stamp, which this machine's readers refuse. The take-over gives
// each of them this machine's stamp and changes nothing else.
namespace folvane {

enum class DataFileKind { Entry, AddressBook, Notebook };

struct DataFile {
  DataFileKind kind = DataFileKind::Entry;
  std::string path;  // relative to the working directory, as the readers open it
};

// What this run takes as its own: every stamp it reads as local, and the one it writes.
struct OwnStamps {
  std::vector<OwnerStamp> local;
  OwnerStamp written{};
  bool IsLocal(const OwnerStamp& stamp) const;
};

// The run's own stamps once its disks are Known; none before (nothing can be told local
// yet) and none on a machine without any serial, whose zero stamp every machine reads as
// its own.
std::optional<OwnStamps> OwnStampsOf(const MachineStamps& machine);

// The data files of the folder that this machine's readers refuse for their stamp:
// containers stamped neither locally nor with zeros (a zero stamp is an exported entry,
// which opens anywhere), and the address book and the notebook unless they are stamped
// locally. Only the header of each file is read. A file of another format, a damaged
// or unreadable one is not listed: a new stamp would not open it. Nothing is listed
// when the stamp written is the zero stamp: there is no stamp to give.
std::vector<DataFile> FindForeignFiles(FileAccess& files, const std::string& dataFolder, const OwnStamps& stamps);
// The same, counting the files looked at in progress; once it is Cancelled() the scan
// ends early with what it found so far.
std::vector<DataFile> FindForeignFiles(FileAccess& files, const std::string& dataFolder, const OwnStamps& stamps,
                                       Progress& progress);

// Which files a scan reads. A run can leave only the address book and the notebook with
// a stamp that the next run refuses (the zero stamp of a save while the disks were not
// known; a container takes it): the containers need a look only when the archive may
// have come from elsewhere.
enum class ScanScope { Everything, AddressBookAndNotebook };
std::vector<DataFile> FindForeignFiles(FileAccess& files, const std::string& dataFolder, const OwnStamps& stamps,
                                       Progress& progress, ScanScope scope);

// An encrypted archive's containers cost a decryption each to scan, seconds for tens of
// thousands, and the start waits for it. So the settings of the installation remember
// the machine on which a whole scan last found nothing (a digest of its written stamp),
// and the containers are scanned again only on another machine or disk, or after plain
// containers were taken in.
inline constexpr char kScannedMachineKey[] = "Archive.ScannedMachine";
ScanScope ScopeOfEncryptedScan(const Settings& settings, const OwnerStamp& written, bool takenIn);
// Remembers the machine after a whole scan that found nothing.
void RememberScannedMachine(Settings& settings, const OwnerStamp& written);

// The question of the start, in code page 936: how many files, and which (the count of
// entries, the address book, the notebook, those present).
std::string TakeOverQuestion(const std::vector<DataFile>& found);

struct FailedTakeOver {
  std::string path;
  FileError error;
};

struct TakeOverReport {
  std::vector<std::string> restamped;
  std::vector<FailedTakeOver> failed;
  // The work stopped at the user's wish; the files not reached are as they were.
  bool cancelled = false;
};

// Gives every file the written stamp, each through its own crash-safe copy
// (RestampFile): a file that fails stays as it was and the others go on. Progress counts
// files.
TakeOverReport RestampFiles(FileAccess& files, const std::vector<DataFile>& found, const OwnerStamp& written,
                            Progress& progress);

// Without any question: every data file of the folder that the readers would refuse for
// its stamp gets the written one. For a Data folder that came back from a backup, which
// may have been made on another machine or disk.
TakeOverReport RestampDataFolder(FileAccess& files, const std::string& dataFolder, const OwnStamps& stamps,
                                 Progress& progress);

// The one message after the work that names each file that was not taken over, with the
// system's reason; empty when none failed.
std::string TakeOverFailures(FileAccess& files, const TakeOverReport& report);

enum class TakeOverAnswer { NothingFound, Declined, TakenOver };

// At start, once the password (if any) was given: asks whether the files of Data that
// were made elsewhere are to be taken over; on Yes restamps them and names those that
// failed in one message. On No nothing is written, and the next start asks again.
TakeOverAnswer OfferTakeOver(FileAccess& files, UserInterface& ui, const OwnStamps& stamps, Progress& progress);
// The same for files found already, by a scan that ran while the program started.
TakeOverAnswer OfferTakeOverOf(FileAccess& files, UserInterface& ui, const std::vector<DataFile>& found,
                               const OwnerStamp& written, Progress& progress);

}  // namespace folvane
