/*
 * Runs flush steps in order on one worker thread behind a bounded queue; Add, Wait and the worker
 * meet on one mutex and one condition variable, and running_ lets Wait see a step that has left
 * the queue but not finished.
 */
#include "backup/flush_behind.h"

#include <utility>

namespace folvane {

// A pending of 0 becomes 1, since Add waits for the queue to be shorter than it and would
// otherwise never add.
FlushBehind::FlushBehind(std::size_t pending) : pending_(pending == 0 ? 1 : pending), worker_([this] { Work(); }) {}

FlushBehind::~FlushBehind() {
  // Queued steps are run out before the worker is told to stop.
  Wait();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void FlushBehind::Add(std::string path, Step step) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return steps_.size() < pending_; });
  steps_.emplace_back(std::move(path), std::move(step));
  changed_.notify_all();
}

FileStatus FlushBehind::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return steps_.empty() && !running_; });
  return failure_;
}

FileStatus FlushBehind::failure() {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::string FlushBehind::failedPath() {
  std::lock_guard lock(mutex_);
  return failedPath_;
}

void FlushBehind::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !steps_.empty(); });
    if (steps_.empty()) return;
    auto [path, step] = std::move(steps_.front());
    steps_.pop_front();
    running_ = true;
    lock.unlock();
    FileStatus done = step();
    lock.lock();
    running_ = false;
    // Later failures are dropped, so the first one and its path stay.
    if (!done.ok() && failure_.ok()) {
      failure_ = done;
      failedPath_ = path;
    }
    changed_.notify_all();
  }
}

}  // namespace folvane
