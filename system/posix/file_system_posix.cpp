/*
 * Provides the program's file access over POSIX calls in the Windows platform's terms: times are
 * 100-nanosecond units counted from 1601, failures are errno values carried in FileError, a move
 * refuses an existing target, and the recycle bin refuses every file. SystemFileAccess returns one
 * static PosixFileSystem. Its open calls hand back PosixFile objects that own their descriptor,
 * and WatchFolder hands back an inotify watch that Changed polls without blocking. Replace, Delete
 * and Move hold the DataWriteGate lock while they rename or unlink.
 */
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "system/data_write_gate.h"
#include "system/disk_full.h"
#include "system/file_access.h"

namespace folvane {
namespace {

// Seconds between 1601-01-01 and 1970-01-01, and FILETIME units per second.
constexpr std::int64_t kEpochDifferenceSeconds = 11644473600;
constexpr std::int64_t kUnitsPerSecond = 10000000;

// Reads errno at once, so it must be called straight after the failing call, before anything else
// can change errno.
FileError LastError() { return FileError{static_cast<std::uint32_t>(errno)}; }

// A link is unlinked, whatever it points to; only a folder of its own is walked. A
// folder without write permission is given it first, as Windows clears read-only.
FileStatus RemoveTreeAt(const std::string& path) {
  struct stat status {};
  // A path that is already gone counts as removed, so removing the same tree twice succeeds.
  if (lstat(path.c_str(), &status) != 0) return errno == ENOENT ? FileStatus() : LastError();
  if (!S_ISDIR(status.st_mode)) return unlink(path.c_str()) == 0 ? FileStatus() : LastError();
  // Owner read, write and search are added so the folder can be listed and emptied; a failure here
  // is not reported and shows up later as a failing step.
  chmod(path.c_str(), status.st_mode | S_IRWXU);
  FileStatus first;
  if (DIR* directory = opendir(path.c_str())) {
    // Names are gathered and the stream closed before recursing, so no entry is removed while the
    // listing is still being read and no stream stays open at each level.
    std::vector<std::string> names;
    while (dirent* found = readdir(directory)) {
      std::string name = found->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(directory);
    for (const std::string& name : names) {
      FileStatus removed = RemoveTreeAt(path + "/" + name);
      // Removal goes on past a failing entry to remove what it can, but keeps the first error.
      if (first.ok() && !removed.ok()) first = removed;
    }
  }
  if (rmdir(path.c_str()) == 0) return {};
  // When a child failed, its error is returned instead of rmdir's own, which would then usually be
  // ENOTEMPTY.
  return first.ok() ? LastError() : first;
}

FileTime FileTimeOf(const timespec& time) {
  // For example, tv_sec 0 gives 11644473600 seconds, or 116444736000000000 units; tv_nsec
  // 123456789 adds 1234567 units. The last two nanosecond digits are dropped, so a round trip
  // keeps whole 100 ns units.
  std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + kEpochDifferenceSeconds;
  return static_cast<FileTime>(seconds * kUnitsPerSecond + time.tv_nsec / 100);
}

timespec TimespecOf(FileTime time) {
  std::int64_t units = static_cast<std::int64_t>(time);
  timespec result{};
  // Any time from 1601 on is non-negative, so the remainder is too and tv_nsec stays within 0 to
  // 999999900. For example, 113288544000000000 gives 11328854400 seconds, and subtracting the
  // difference gives -315619200, a time before 1970.
  result.tv_sec = static_cast<time_t>(units / kUnitsPerSecond - kEpochDifferenceSeconds);
  result.tv_nsec = static_cast<long>(units % kUnitsPerSecond) * 100;
  return result;
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int descriptor) : descriptor_(descriptor) {}
  ~PosixFile() override {
    if (descriptor_ >= 0) close(descriptor_);
  }

  // Reads at an absolute offset without moving the file position, looping because pread may return
  // fewer bytes than asked. A zero return is end of file, so the count falls short of size only
  // there: 3 bytes from offset 7 of a 10-byte file.
  FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      ssize_t got =
          pread(descriptor_, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return LastError();
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  // Writes at the current file position and advances it, looping over partial writes until every
  // byte is out or a call fails.
  FileStatus Write(const void* data, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      ssize_t put = write(descriptor_, static_cast<const char*>(data) + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return LastError();
      done += static_cast<std::size_t>(put);
    }
    return {};
  }

  // pwrite leaves the file offset, and so the next Write, where it was.
  FileStatus WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      ssize_t put =
          pwrite(descriptor_, static_cast<const char*>(data) + done, size - done, static_cast<off_t>(offset + done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return LastError();
      done += static_cast<std::size_t>(put);
    }
    return {};
  }

  FileStatus Flush() override { return fsync(descriptor_) == 0 ? FileStatus() : LastError(); }

  FileStatus Close() override {
    // The descriptor is marked closed before close runs, so the destructor never closes it a
    // second time, even when close reports an error.
    int descriptor = descriptor_;
    descriptor_ = -1;
    return close(descriptor) == 0 ? FileStatus() : LastError();
  }

  FileResult<std::uint64_t> Size() override {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) return LastError();
    return static_cast<std::uint64_t>(status.st_size);
  }

  FileResult<FileTime> LastWriteTime() override {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) return LastError();
    return FileTimeOf(status.st_mtim);
  }

  FileResult<FileIdentity> Identity() override {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) return LastError();
    // Device and inode together name the file itself, so two paths to one file give equal
    // identities.
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  }

 private:
  int descriptor_;
};

// The kernel queues an event for every name that comes or goes; reading them all
// empties the queue, so the next call sees only later changes.
class InotifyFolderWatch final : public FolderWatch {
 public:
  explicit InotifyFolderWatch(int descriptor) : descriptor_(descriptor) {}
  ~InotifyFolderWatch() override { close(descriptor_); }
  InotifyFolderWatch(const InotifyFolderWatch&) = delete;
  InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

  bool Changed() override {
    // Event contents are never examined. Each read takes as many whole events as fit, and the loop
    // runs until the nonblocking descriptor is empty, so the answer is whether anything arrived
    // since the last call.
    alignas(inotify_event) char events[4096];
    bool changed = false;
    for (;;) {
      ssize_t got = read(descriptor_, events, sizeof events);
      if (got > 0) {
        changed = true;
        continue;
      }
      // An empty queue answers EAGAIN; anything else leaves us unable to tell.
      return changed || (got < 0 && errno != EAGAIN && errno != EINTR);
    }
  }

 private:
  int descriptor_;
};

// Native builds keep paths as the bytes they are given. There is no sharing mode:
// ReadersOnly opens like ReadersAndWriters.
class PosixFileSystem final : public FileAccess {
 public:
  std::string WorkingDirectory() override {
    char buffer[PATH_MAX];
    // A path longer than PATH_MAX, or any other getcwd failure, gives the empty string.
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
  }
  bool SetWorkingDirectory(const std::string& path) override { return chdir(path.c_str()) == 0; }
  bool CreateFolder(const std::string& path) override { return mkdir(path.c_str(), 0777) == 0; }

  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing) override {
    return Opened(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  }
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    // An existing file is cut to zero length; a new one gets 0666 less the process umask.
    return Opened(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  }
  FileStatus SetLastWriteTime(const std::string& path, FileTime time) override {
    // The first entry is the access time, left as it is by UTIME_OMIT; the second sets the
    // modification time. Flags 0 follow a link to its target.
    timespec times[2] = {{0, UTIME_OMIT}, TimespecOf(time)};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? FileStatus() : LastError();
  }
  FileStatus Replace(const std::string& from, const std::string& to) override {
    std::lock_guard gate(DataWriteGate());
    return rename(from.c_str(), to.c_str()) == 0 ? FileStatus() : LastError();
  }
  FileStatus Delete(const std::string& path) override {
    std::lock_guard gate(DataWriteGate());
    return unlink(path.c_str()) == 0 ? FileStatus() : LastError();
  }
  // The desktops' trash is not the program's platform: the bin is never there, and it
  // refuses every file that is. Files are not held by others here: a lock on a POSIX
  // file keeps nobody from renaming or removing it.
  RecycleResult MoveToRecycleBin(const std::string& path) override {
    // Exists only picks the error, ENOENT for a missing file and ENOTSUP otherwise; nothing is
    // moved or changed.
    int error = Exists(path) ? ENOTSUP : ENOENT;
    return {RecycleOutcome::Refused, FileError{static_cast<std::uint32_t>(error)}, {}};
  }
  bool Exists(const std::string& path) override { return access(path.c_str(), F_OK) == 0; }
  // The bin never takes a file here, so it holds none.
  std::optional<bool> RecycleBinHolds(const std::string&) override { return false; }
  // What an unprivileged process may still write, as Windows counts for its caller.
  FileResult<std::uint64_t> FreeSpace(const std::string& path) override {
    struct statvfs disk {};
    if (statvfs(path.c_str(), &disk) != 0) return LastError();
    // f_bavail counts the blocks left to unprivileged users, in units of f_frsize; the product is
    // taken in 64 bits.
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
  }
  // rename() would replace an existing target; the platform's move refuses it.
  FileStatus Move(const std::string& from, const std::string& to) override {
    std::lock_guard gate(DataWriteGate());
    if (Exists(to)) return FileError{EEXIST};
    return rename(from.c_str(), to.c_str()) == 0 ? FileStatus() : LastError();
  }
  FileStatus RemoveFolder(const std::string& path) override {
    return rmdir(path.c_str()) == 0 ? FileStatus() : LastError();
  }
  FileStatus RemoveTree(const std::string& path) override { return RemoveTreeAt(path); }
  FileStatus MakeWritable(const std::string& path) override {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return LastError();
    return chmod(path.c_str(), status.st_mode | S_IWUSR) == 0 ? FileStatus() : LastError();
  }
  // The pattern is a folder and a last part with wildcards; backslashes separate too.
  std::vector<FolderItem> List(const std::string& pattern) override {
    std::vector<FolderItem> items;
    std::size_t slash = pattern.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
    std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // For example, tree\\*.* gives the folder tree and the wildcard *.*. fnmatch would match *.*
    // only against names with a dot, so it is widened to *.
    if (wildcard == "*.*") wildcard = "*";
    DIR* directory = opendir(folder.c_str());
    if (!directory) return items;
    while (dirent* found = readdir(directory)) {
      // With flags 0, a leading * also matches a leading dot, so . and .. are listed too.
      if (fnmatch(wildcard.c_str(), found->d_name, 0) != 0) continue;
      struct stat status;
      struct stat link;
      std::string path = folder + "/" + found->d_name;
      // stat follows a link and lstat does not, so a link to a folder is listed as both folder and
      // link, and a dangling link as a link but not a folder.
      bool known = stat(path.c_str(), &status) == 0;
      bool linked = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
      items.push_back({found->d_name, known && S_ISDIR(status.st_mode), linked});
    }
    closedir(directory);
    return items;
  }
  std::unique_ptr<FolderWatch> WatchFolder(const std::string& path) override {
    struct stat link {};
    // A link or a missing path gets no watch; IN_ONLYDIR also refuses anything that is not a
    // folder.
    if (lstat(path.c_str(), &link) != 0 || S_ISLNK(link.st_mode)) return nullptr;
    int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) return nullptr;
    // Only names coming, going or moving are asked for, not contents, so rewriting a file raises
    // no event; a watch covers one folder, not the folders inside it.
    constexpr std::uint32_t kNames =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (inotify_add_watch(descriptor, path.c_str(), kNames) < 0) {
      close(descriptor);
      return nullptr;
    }
    return std::make_unique<InotifyFolderWatch>(descriptor);
  }
  std::string ErrorMessage(FileError error) override { return std::strerror(static_cast<int>(error.code)); }

 private:
  static FileResult<std::unique_ptr<File>> Opened(int descriptor) {
    // A negative descriptor turns into the errno error; otherwise the new PosixFile owns the
    // descriptor and closes it.
    if (descriptor < 0) return LastError();
    std::unique_ptr<File> file = std::make_unique<PosixFile>(descriptor);
    return file;
  }
};

PosixFileSystem& ThePosixFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace

FileError EndOfFileError() { return FileError{ENODATA}; }

FileError DamagedDataError() { return FileError{EBADMSG}; }

FileError PlatformErrorOf(FileProblem problem) {
  // FileNotFound and PathNotFound both become ENOENT, the code open gives both for a missing file
  // and for a missing folder on its path; any other value gives EIO.
  switch (problem) {
    case FileProblem::AccessDenied: return FileError{EACCES};
    case FileProblem::FileNotFound:
    case FileProblem::PathNotFound: return FileError{ENOENT};
    case FileProblem::AlreadyExists: return FileError{EEXIST};
    case FileProblem::FolderNotEmpty: return FileError{ENOTEMPTY};
  }
  return FileError{EIO};
}

FileAccess& SystemFileAccess() { return ThePosixFileSystem(); }

FileError DiskFullError() { return FileError{ENOSPC}; }

}  // namespace folvane
