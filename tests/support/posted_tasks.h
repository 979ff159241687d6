#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace folvane {

// The owner's thread of a test: tasks that other threads post wait here until the test
// runs them, on its own thread, when it chooses.
class PostedTasks {
 public:
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(task));
      changed_.notify_all();
    };
  }

  // Waits until at least `count` tasks wait, with a guard against a thread that never
  // posts: false then. A test that expects no task gives a short grace instead.
  bool WaitFor(std::size_t count = 1, std::chrono::milliseconds guard = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, guard, [&] { return waiting_.size() >= count; });
  }

  // Runs every task that waits; how many ran.
  int RunAll() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(waiting_);
    }
    for (auto& task : tasks) task();
    return static_cast<int>(tasks.size());
  }

  // Drops them unrun.
  void DropAll() {
    std::deque<std::function<void()>> tasks;
    std::lock_guard lock(mutex_);
    tasks.swap(waiting_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace folvane
