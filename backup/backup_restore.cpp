#include <memory>
#include <set>

#include "backup/backup.h"
#include "backup/backup_files.h"
#include "backup/backup_reader.h"
#include "backup/flush_behind.h"
#include "system/file_writer.h"
#include "system/format.h"

namespace folvane {
namespace {

// Files whose flush may still be under way while the next ones are written.
constexpr std::size_t kFilesFlushedBehind = 32;

// Writes each file of the backup into the new folder, with its last-write time. A file
// goes to the disk and gets its time behind the writing of the next ones; Finish waits
// for them all, and nothing of the folder is used before it.
class FolderSink final : public BackupSink {
 public:
  FolderSink(FileAccess& files, std::string folder)
      : files_(files), folder_(std::move(folder)), behind_(kFilesFlushedBehind) {}

  bool Begin(const ManifestFile& file) override {
    path_ = PathInFolder(folder_, file.name);
    time_ = file.writeTime;
    MakeParents(file.name);
    writer_ = std::make_unique<FileWriter>(files_, path_);
    return writer_->ok() || Fail(writer_->status());
  }
  bool Write(std::string_view bytes) override {
    writer_->Write(bytes);
    return writer_->ok() || Fail(writer_->status());
  }
  bool End(bool matched) override {
    if (!matched) {
      writer_->Close();
      writer_.reset();
      return false;
    }
    std::shared_ptr<FileWriter> written(std::move(writer_));
    behind_.Add(path_, [this, written, path = path_, time = time_] {
      written->Flush();
      written->Close();
      if (!written->ok()) return written->status();
      return files_.SetLastWriteTime(path, time);
    });
    return behind_.failure().ok() || FailBehind();
  }

  // Every file written is on the disk with its time, or the first that is not is told.
  bool Finish() {
    if (writer_) writer_->Close();
    writer_.reset();
    return behind_.Wait().ok() || FailBehind();
  }

  const std::string& failedPath() const { return failedPath_; }
  FileError error() const { return error_; }

 private:
  // A folder that cannot be made shows itself when the file in it cannot be created.
  void MakeParents(const std::string& name) {
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      std::string parent = PathInFolder(folder_, name.substr(0, slash));
      if (made_.insert(parent).second) files_.CreateFolder(parent);
    }
  }

  bool FailBehind() {
    path_ = behind_.failedPath();
    return Fail(behind_.failure());
  }

  bool Fail(const FileStatus& status) {
    if (failedPath_.empty()) {
      failedPath_ = path_;
      error_ = status.error();
    }
    return false;
  }

  FileAccess& files_;
  std::string folder_;
  std::unique_ptr<FileWriter> writer_;
  std::string path_;
  FileTime time_ = 0;
  std::set<std::string> made_;
  std::string failedPath_;
  FileError error_;
  FlushBehind behind_;
};

// "Data-before-restore-YYYYMMDD-HHMMSS", with "-2", "-3" ... when that is taken.
std::string AsideName(FileAccess& files, const std::string& dataFolder, const LocalTime& t) {
  std::string name = dataFolder + Format("-before-restore-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                                         t.minute, t.second);
  std::string free = name;
  for (int attempt = 2; files.Exists(free); ++attempt) free = name + "-" + std::to_string(attempt);
  return free;
}

RestoreOutcome FailedRestore(RestoreOutcome outcome, RestoreStatus status, const std::string& path, FileError error) {
  outcome.status = status;
  outcome.failedPath = path;
  outcome.error = error;
  return outcome;
}

}  // namespace

std::string PreparedFolder(const std::string& dataFolder) { return dataFolder + "-restoring"; }

RestoreOutcome PrepareRestore(FileAccess& files, const RestoreRequest& request) {
  RestoreOutcome outcome;
  // A folder left by a restore that was cut off or not wanted is worth nothing: its
  // files were never put in place.
  std::string fresh = PreparedFolder(request.dataFolder);
  files.RemoveTree(fresh);
  if (!files.CreateFolder(fresh)) return FailedRestore(outcome, RestoreStatus::Failed, fresh, FileError{});

  FolderSink sink(files, fresh);
  BackupReading reading = ReadBackup(files, request.backupPath, request.progress, &sink);
  outcome.check = reading.check;
  bool written = sink.Finish();
  if (reading.cancelled || reading.stopped || !reading.check.ok() || !written) {
    files.RemoveTree(fresh);
    if (reading.cancelled) return FailedRestore(outcome, RestoreStatus::Failed, request.backupPath, FileError{});
    if (!reading.check.ok()) {
      outcome.status = RestoreStatus::Refused;
      return outcome;
    }
    return FailedRestore(outcome, RestoreStatus::Failed, sink.failedPath(), sink.error());
  }
  return outcome;
}

void DiscardPreparedRestore(FileAccess& files, const std::string& dataFolder) {
  files.RemoveTree(PreparedFolder(dataFolder));
}

RestoreOutcome FinishRestore(FileAccess& files, Clock& clock, const RestoreRequest& request) {
  RestoreOutcome outcome;
  std::string fresh = PreparedFolder(request.dataFolder);
  if (!files.Exists(fresh)) return FailedRestore(outcome, RestoreStatus::Failed, fresh, FileError{});
  NoProgress unwatched;
  for (const FailedTakeOver& failed : RestampDataFolder(files, fresh, request.stamps, unwatched).failed) {
    outcome.notRestamped.push_back(request.dataFolder + failed.path.substr(fresh.size()));
  }

  bool hadData = files.Exists(request.dataFolder);
  if (hadData) {
    outcome.movedAside = AsideName(files, request.dataFolder, clock.Now());
    FileStatus moved = files.Move(request.dataFolder, outcome.movedAside);
    if (!moved.ok()) {
      files.RemoveTree(fresh);
      outcome.movedAside.clear();
      return FailedRestore(outcome, RestoreStatus::Failed, request.dataFolder, moved.error());
    }
  }
  FileStatus placed = files.Move(fresh, request.dataFolder);
  if (!placed.ok()) {
    if (hadData && files.Move(outcome.movedAside, request.dataFolder).ok()) outcome.movedAside.clear();
    files.RemoveTree(fresh);
    return FailedRestore(outcome, RestoreStatus::NotSwapped, request.dataFolder, placed.error());
  }
  return outcome;
}

RestoreOutcome RestoreBackup(FileAccess& files, Clock& clock, const RestoreRequest& request) {
  RestoreOutcome prepared = PrepareRestore(files, request);
  if (prepared.status != RestoreStatus::Restored) return prepared;
  RestoreOutcome outcome = FinishRestore(files, clock, request);
  outcome.check = prepared.check;
  return outcome;
}

}  // namespace folvane
