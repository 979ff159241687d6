#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/forwarding_file_access.h"

namespace folvane {

// The platform's files, where every change to the disk is one numbered step: making or
// removing a folder, creating, writing, flushing or closing a file, setting its time,
// replacing, deleting, moving, clearing read-only. Either the Nth step fails as a full
// disk would and the others go on (FailAt), or nothing changes any more after the Nth
// (StopAfter), as when the program is killed there: what it does afterwards, its own
// clean-up included, never reaches the disk. Reading is never a step.
class StepFaultFileAccess final : public ForwardingFileAccess {
 public:
  static constexpr FileError kInjectedError{28};  // ENOSPC on Linux

  explicit StepFaultFileAccess(FileAccess& real) : ForwardingFileAccess(real) {}

  void FailAt(int n) { Arm(n, false); }
  void StopAfter(int n) { Arm(n, true); }
  // Every step runs.
  void Disarm() { Arm(0, false); }
  int Steps() {
    std::lock_guard lock(mutex_);
    return steps_;
  }
  // What each step was, for the message of a failed assertion.
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  bool CreateFolder(const std::string& path) override {
    return Step("make folder " + path) && ForwardingFileAccess::CreateFolder(path);
  }
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    if (!Step("create " + path)) return kInjectedError;
    FileResult<std::unique_ptr<File>> created = ForwardingFileAccess::CreateForWriting(path);
    if (!created.ok()) return created.error();
    std::unique_ptr<File> file = std::make_unique<StepFile>(*this, path, std::move(created.value()));
    return file;
  }
  FileStatus SetLastWriteTime(const std::string& path, FileTime time) override {
    return Stepped("set time " + path, [&] { return ForwardingFileAccess::SetLastWriteTime(path, time); });
  }
  FileStatus Replace(const std::string& from, const std::string& to) override {
    return Stepped("replace " + to, [&] { return ForwardingFileAccess::Replace(from, to); });
  }
  FileStatus Delete(const std::string& path) override {
    return Stepped("delete " + path, [&] { return ForwardingFileAccess::Delete(path); });
  }
  FileStatus Move(const std::string& from, const std::string& to) override {
    return Stepped("move " + from + " to " + to, [&] { return ForwardingFileAccess::Move(from, to); });
  }
  FileStatus RemoveFolder(const std::string& path) override {
    return Stepped("remove folder " + path, [&] { return ForwardingFileAccess::RemoveFolder(path); });
  }
  FileStatus RemoveTree(const std::string& path) override {
    return Stepped("remove tree " + path, [&] { return ForwardingFileAccess::RemoveTree(path); });
  }
  FileStatus MakeWritable(const std::string& path) override {
    return Stepped("make writable " + path, [&] { return ForwardingFileAccess::MakeWritable(path); });
  }
  RecycleResult MoveToRecycleBin(const std::string& path) override {
    if (!Step("recycle " + path)) return {RecycleOutcome::Refused, kInjectedError, {}};
    return ForwardingFileAccess::MoveToRecycleBin(path);
  }
  std::string ErrorMessage(FileError error) override { return "error " + std::to_string(error.code); }

 private:
  class StepFile final : public File {
   public:
    StepFile(StepFaultFileAccess& owner, std::string path, std::unique_ptr<File> real)
        : owner_(owner), path_(std::move(path)), real_(std::move(real)) {}
    FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
      return real_->Read(offset, buffer, size);
    }
    FileStatus Write(const void* data, std::size_t size) override {
      return owner_.Stepped("write " + path_, [&] { return real_->Write(data, size); });
    }
    FileStatus WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
      return owner_.Stepped("write at " + path_, [&] { return real_->WriteAt(offset, data, size); });
    }
    FileStatus Flush() override {
      return owner_.Stepped("flush " + path_, [&] { return real_->Flush(); });
    }
    // A killed program's files are closed by the system, with what reached them.
    FileStatus Close() override {
      return owner_.Stepped("close " + path_, [&] { return real_->Close(); });
    }
    FileResult<std::uint64_t> Size() override { return real_->Size(); }
    FileResult<FileTime> LastWriteTime() override { return real_->LastWriteTime(); }
    FileResult<FileIdentity> Identity() override { return real_->Identity(); }

   private:
    StepFaultFileAccess& owner_;
    std::string path_;
    std::unique_ptr<File> real_;
  };

  void Arm(int n, bool stop) {
    std::lock_guard lock(mutex_);
    at_ = n;
    stop_ = stop;
    steps_ = 0;
    log_.clear();
  }

  // True when the step may reach the disk.
  bool Step(const std::string& what) {
    std::lock_guard lock(mutex_);
    ++steps_;
    log_.push_back(what);
    if (at_ == 0) return true;
    return stop_ ? steps_ <= at_ : steps_ != at_;
  }

  template <typename Action>
  FileStatus Stepped(const std::string& what, Action action) {
    if (!Step(what)) return kInjectedError;
    return action();
  }

  int at_ = 0;
  bool stop_ = false;
  int steps_ = 0;
  std::vector<std::string> log_;
  std::mutex mutex_;
};

}  // namespace folvane
