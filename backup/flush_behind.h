#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "system/file_access.h"

// Flushes to the disk on a thread of its own while the caller goes on writing: the disk
// takes what was written while the next bytes are read, hashed and written, in place of
// one wait for all of it at the end. Each step runs after the one given before it, also
// after a failure (a step closes what it holds); the first failure is kept with the path
// it was given with. What a step holds is in no other hands until Wait has returned.
namespace folvane {

class FlushBehind {
 public:
  using Step = std::function<FileStatus()>;
  // At most `pending` steps wait at once; Add waits for room beyond that, so that no
  // more files are held open than that.
  explicit FlushBehind(std::size_t pending);
  FlushBehind(const FlushBehind&) = delete;
  FlushBehind& operator=(const FlushBehind&) = delete;
  // Waits for the steps given so far.
  ~FlushBehind();

  void Add(std::string path, Step step);
  // Returns once every step given so far has run, with the first failure.
  FileStatus Wait();
  // The first failure so far, without waiting; ok while every step so far went well.
  FileStatus failure();
  // The path given with the first failure.
  std::string failedPath();

 private:
  void Work();

  std::size_t pending_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<std::string, Step>> steps_;
  bool running_ = false;
  bool stopping_ = false;
  FileStatus failure_;
  std::string failedPath_;
  std::thread worker_;
};

}  // namespace folvane
