#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "tests/support/forwarding_file_access.h"

namespace folvane {

// The platform's files, with one injected failure: the Nth call (counting from 1) of one
// kind of operation fails as a full disk would, and so do no others. Counting runs over
// every file the stand-in opened, so a test can walk N over all the writes of a save.
class FaultyFileAccess final : public ForwardingFileAccess {
 public:
  enum class Operation { None, Write, Flush, Close, Replace, Create, Move };
  static constexpr FileError kInjectedError{28};  // ENOSPC on Linux

  explicit FaultyFileAccess(FileAccess& real) : ForwardingFileAccess(real) {}

  void FailNth(Operation operation, int n) {
    std::lock_guard lock(mutex_);
    failing_ = operation;
    failAt_ = n;
    calls_ = 0;
  }
  // Calls so far of the failing kind; below N when the Nth call never came.
  int Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  // True when this call is the one that fails. Files may be flushed and closed on a
  // thread of their own.
  bool Strike(Operation operation) {
    std::lock_guard lock(mutex_);
    if (operation != failing_) return false;
    return ++calls_ == failAt_;
  }

  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override {
    return Wrapped(ForwardingFileAccess::OpenForReading(path, sharing));
  }
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    if (Strike(Operation::Create)) return kInjectedError;
    return Wrapped(ForwardingFileAccess::CreateForWriting(path));
  }
  FileStatus Replace(const std::string& from, const std::string& to) override {
    if (Strike(Operation::Replace)) return kInjectedError;
    return ForwardingFileAccess::Replace(from, to);
  }
  FileStatus Move(const std::string& from, const std::string& to) override {
    if (Strike(Operation::Move)) return kInjectedError;
    return ForwardingFileAccess::Move(from, to);
  }
  std::string ErrorMessage(FileError error) override { return "error " + std::to_string(error.code); }

 private:
  class FaultyFile final : public File {
   public:
    FaultyFile(FaultyFileAccess& owner, std::unique_ptr<File> real) : owner_(owner), real_(std::move(real)) {}
    FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
      return real_->Read(offset, buffer, size);
    }
    FileStatus Write(const void* data, std::size_t size) override {
      if (owner_.Strike(Operation::Write)) return kInjectedError;
      return real_->Write(data, size);
    }
    FileStatus WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
      if (owner_.Strike(Operation::Write)) return kInjectedError;
      return real_->WriteAt(offset, data, size);
    }
    FileStatus Flush() override {
      if (owner_.Strike(Operation::Flush)) return kInjectedError;
      return real_->Flush();
    }
    // The file is closed either way; only the result says it failed.
    FileStatus Close() override {
      FileStatus closed = real_->Close();
      if (owner_.Strike(Operation::Close)) return kInjectedError;
      return closed;
    }
    FileResult<std::uint64_t> Size() override { return real_->Size(); }
    FileResult<FileTime> LastWriteTime() override { return real_->LastWriteTime(); }
    FileResult<FileIdentity> Identity() override { return real_->Identity(); }

   private:
    FaultyFileAccess& owner_;
    std::unique_ptr<File> real_;
  };

  FileResult<std::unique_ptr<File>> Wrapped(FileResult<std::unique_ptr<File>> opened) {
    if (!opened.ok()) return opened.error();
    std::unique_ptr<File> file = std::make_unique<FaultyFile>(*this, std::move(opened.value()));
    return file;
  }

  Operation failing_ = Operation::None;
  int failAt_ = 0;
  int calls_ = 0;
  std::mutex mutex_;
};

}  // namespace folvane
