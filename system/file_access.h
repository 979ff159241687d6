#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/file_system.h"

// The files themselves, on code page 936 paths: what the data-file formats need to read
// a file, write a new one beside it and put it in place. Every failure comes back as a
// result carrying the platform's error code; nothing throws. A file is opened and
// closed within one operation of the caller.
namespace folvane {

// The platform's FILETIME: 100-nanosecond intervals since 1601-01-01 UTC.
using FileTime = std::uint64_t;

// A platform error code: GetLastError() on Windows, errno elsewhere.
struct FileError {
  std::uint32_t code = 0;
};

// The error of a platform that cannot tell a disk's free space (ERROR_NOT_SUPPORTED).
inline constexpr std::uint32_t kFreeSpaceUnknown = 50;

// The error of a file that ended before the bytes its reader was sure to find, as when
// another program shortened it meanwhile.
FileError EndOfFileError();

// The error of bytes that fail their check as they are read: a disk's damaged sector,
// or a file of an encrypted archive whose bytes do not authenticate (ERROR_CRC on
// Windows, EBADMSG elsewhere).
FileError DamagedDataError();
inline bool IsDamagedData(const FileError& error) { return error.code == DamagedDataError().code; }

// Causes of failure that a layer over the platform's files reports itself (the vault's
// index, say), with the code the platform gives for the same cause, so that messages and
// checks read alike whichever layer failed.
enum class FileProblem { AccessDenied, FileNotFound, PathNotFound, AlreadyExists, FolderNotEmpty };
FileError PlatformErrorOf(FileProblem problem);

// Success, or the error that stopped an operation.
class FileStatus {
 public:
  FileStatus() = default;
  FileStatus(FileError error) : error_(error), failed_(true) {}
  bool ok() const { return !failed_; }
  const FileError& error() const { return error_; }

 private:
  FileError error_;
  bool failed_ = false;
};

// A value, or the error that kept an operation from producing it.
template <typename T>
class FileResult {
 public:
  FileResult(T value) : value_(std::move(value)) {}
  FileResult(FileError error) : status_(error) {}
  bool ok() const { return status_.ok(); }
  T& value() { return value_; }
  const FileError& error() const { return status_.error(); }
  FileStatus status() const { return status_; }

 private:
  T value_{};
  FileStatus status_;
};

// How a move into the Recycle Bin ended. The platform may need a second name beside the
// file for the move, "<path>.recycling" or with a number after it (RecyclingNameOf,
// system/recycling_name.h); every outcome says where the file is afterwards.
enum class RecycleOutcome {
  // The bin holds the file; nothing of it is left beside it.
  Recycled,
  // The bin holds the file, but its second name stays beside it (secondName): the file
  // is not gone from the folder.
  SecondNameLeft,
  // Another program holds the file open or locked: it stays where it was, and the bin
  // may well take it once that program lets go.
  InUse,
  // The bin itself cannot take the file (too big, no bin on that drive, none at all),
  // or the file is not there: it stays where it was.
  Refused,
  // The bin did not take it, and it could not get its own name back: it is only under
  // secondName now.
  OnlySecondNameLeft,
};

struct RecycleResult {
  RecycleOutcome outcome = RecycleOutcome::Recycled;
  // The platform's reason, for every outcome but Recycled.
  FileError error;
  // The path of the second name, for SecondNameLeft and OnlySecondNameLeft.
  std::string secondName;
  bool ok() const { return outcome == RecycleOutcome::Recycled; }
};

// Who else may open a file while we read it. ReadersOnly fails while another program
// holds the file open for writing, which is how a copy still being edited shows itself.
enum class ReadSharing { ReadersAndWriters, ReadersOnly };

// Which file an open handle reaches, whatever path led to it: two paths name the same
// file when their identities are equal (letter case, relative paths, short names and
// links included).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// One name found by a folder listing. A link (a symbolic link, a junction, a mount
// point) is listed as what it points to, and says that it is a link: whoever walks a
// tree does not go through it.
struct FolderItem {
  std::string name;
  bool folder = false;
  bool link = false;
};

// Tells whether names came or went in one folder, whoever made the change.
class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
  // True when a file or folder was added to the folder, removed from it or renamed in
  // it (or the platform could not tell) since the watch was made or since the last call
  // that answered true. Never waits.
  virtual bool Changed() = 0;
};

class File {
 public:
  // Closes a file that is still open; an error of that close goes unreported, so
  // writers call Close() themselves.
  virtual ~File() = default;

  // Reads up to size bytes at offset; fewer only at the end of the file.
  virtual FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) = 0;
  // Appends all size bytes, or fails.
  virtual FileStatus Write(const void* data, std::size_t size) = 0;
  // Writes all size bytes at offset of a file being written, over bytes written before,
  // as a header is filled in once what follows it is known; the next Write still appends
  // at the end. A stand-in that never needs it refuses it.
  virtual FileStatus WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Returns once everything written has reached the disk.
  virtual FileStatus Flush() = 0;
  virtual FileStatus Close() = 0;
  virtual FileResult<std::uint64_t> Size() = 0;
  virtual FileResult<FileTime> LastWriteTime() = 0;
  virtual FileResult<FileIdentity> Identity() = 0;
};

inline FileStatus File::WriteAt(std::uint64_t, const void*, std::size_t) { return FileError{50}; }

// The whole seam: the folders and working directory of FileSystem, and the files.
class FileAccess : public FileSystem {
 public:
  virtual FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) = 0;
  // Creates the file empty, replacing an existing one.
  virtual FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) = 0;
  // Changes the last-write time only; creation and last-access times stay.
  virtual FileStatus SetLastWriteTime(const std::string& path, FileTime time) = 0;
  // Puts `from` in the place of `to` in one step: afterwards `to` is either the old file
  // or the new one, whole, also after a power failure.
  virtual FileStatus Replace(const std::string& from, const std::string& to) = 0;
  virtual FileStatus Delete(const std::string& path) = 0;
  // Moves the file into the Recycle Bin, from where the user can put it back; never
  // deletes it for good. The outcome tells a file in use from one the bin cannot take.
  virtual RecycleResult MoveToRecycleBin(const std::string& path) = 0;
  // Whether the Recycle Bin holds a file that was moved there from this path (as
  // MoveToRecycleBin does); none when the platform cannot tell.
  virtual std::optional<bool> RecycleBinHolds(const std::string&) { return std::nullopt; }
  // Gives a file or folder a new name; fails when the new name exists already.
  virtual FileStatus Move(const std::string& from, const std::string& to) = 0;
  // Removes an empty folder.
  virtual FileStatus RemoveFolder(const std::string& path) = 0;
  // Removes what is at the path: a file, read-only too; a link of any kind, as the link
  // itself, whatever it points to; a folder with everything in it, never through a link
  // inside it. What cannot be removed stays and the rest goes; the first error comes
  // back. Success when nothing is left there, also when nothing was there.
  virtual FileStatus RemoveTree(const std::string& path) = 0;
  // Clears the read-only attribute, so that the file can be deleted.
  virtual FileStatus MakeWritable(const std::string& path) = 0;
  // Every name that matches the pattern ("*", "Tmp\\*.*"), hidden and system ones and
  // "." and ".." included, in the order the file system gives them: no sorting.
  virtual std::vector<FolderItem> List(const std::string& pattern) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Watches the names directly in a folder (not in its subfolders); none when the folder
  // cannot be watched, and then callers must look at the folder each time. A link,
  // junction or mount point is never watched, on any platform, so that the catalogue
  // behaves the same wherever it runs.
  virtual std::unique_ptr<FolderWatch> WatchFolder(const std::string&) { return nullptr; }
  // The bytes free for this program on the disk that holds the path (a file or folder
  // that exists). A platform that cannot tell says so with an error.
  virtual FileResult<std::uint64_t> FreeSpace(const std::string&) { return FileError{kFreeSpaceUnknown}; }
  // The platform's own text for an error, code page 936, for a message box.
  virtual std::string ErrorMessage(FileError error) = 0;
};

// Whether what is at the path (a name without wildcards) is itself a link of any kind.
inline bool IsLinkAt(FileAccess& files, const std::string& path) {
  for (const FolderItem& item : files.List(path)) {
    if (item.link) return true;
  }
  return false;
}

// The files and folders of the platform the program was built for.
FileAccess& SystemFileAccess();

}  // namespace folvane
