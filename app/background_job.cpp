#include "app/background_job.h"

#include <utility>

namespace folvane {

BackgroundJob::BackgroundJob(Post post) : post_(std::move(post)) {}

BackgroundJob::~BackgroundJob() {
  if (!shared_) return;
  shared_->alive.store(false);
  shared_->cancelled.store(true);
  if (thread_.joinable()) thread_.join();
}

// Each job has its own shared state, so that a late task of the job before, whose end
// has run already, cannot touch this one.
bool BackgroundJob::Start(Work work, ShowProgress showProgress) {
  if (Running()) return false;
  if (shared_) shared_->alive.store(false);
  shared_ = std::make_shared<Shared>();
  thread_ = std::thread([this, shared = shared_, work = std::move(work), show = std::move(showProgress)] {
    Progress progress = [this, shared, show](std::uint64_t done, std::uint64_t total) {
      shared->done.store(done);
      shared->total.store(total);
      if (!shared->progressPosted.exchange(true)) {
        post_([shared, show] {
          shared->progressPosted.store(false);
          if (shared->alive.load() && show) show(shared->done.load(), shared->total.load());
        });
      }
      return !shared->cancelled.load();
    };
    std::function<void()> end = work(progress);
    post_([this, shared, end = std::move(end)] {
      if (!shared->alive.load()) return;
      Finished();
      if (end) end();
    });
  });
  return true;
}

void BackgroundJob::Cancel() {
  if (shared_) shared_->cancelled.store(true);
}

// The thread has posted its end and is about to return.
void BackgroundJob::Finished() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace folvane
