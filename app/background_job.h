#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace folvane {

// One long piece of work on a thread of its own, so that the window stays usable while
// it runs: its progress and its end come back on the owner's thread through `post`,
// which may drop a task once the owner has gone. One job at a time.
class BackgroundJob {
 public:
  // Hands a task to the owner's thread; called on the job's thread.
  using Post = std::function<void(std::function<void()> task)>;
  // What the work tells as it goes, on the job's thread: false once it is to stop where
  // it can (the user cancelled).
  using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
  // The work, on the job's thread: what it gives back runs on the owner's thread once it
  // has ended, after Running() has turned false.
  using Work = std::function<std::function<void()>(const Progress& progress)>;
  // The latest figures, on the owner's thread. A burst of reports costs one task: what
  // comes while one is on its way only updates the figures it shows.
  using ShowProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

  explicit BackgroundJob(Post post);
  // Cancels the work that runs and waits for it to stop; its end never runs then.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // False, and nothing starts, while a job runs.
  bool Start(Work work, ShowProgress showProgress);
  // From the start until its end runs on the owner's thread.
  bool Running() const { return thread_.joinable(); }
  // The work's progress answers false from now on.
  void Cancel();

 private:
  // What the tasks on their way share with the job: they do nothing once it has gone.
  struct Shared {
    std::atomic<bool> alive{true};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> progressPosted{false};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
  };

  void Finished();

  Post post_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace folvane
