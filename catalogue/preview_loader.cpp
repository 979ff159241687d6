#include "catalogue/preview_loader.h"

#include <new>
#include <utility>

#include "imaging/picture_sampling.h"

namespace folvane {

PreviewLoader::PreviewLoader(FrameDecoder decode, std::function<void()> ready)
    : decode_(std::move(decode)), ready_(std::move(ready)) {}

PreviewLoader::~PreviewLoader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.reset();
    CancelRunning();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// The thread starts with the first request: a window that never previews has none.
void PreviewLoader::StartThread() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void PreviewLoader::CancelRunning() {
  if (runningCancelled_) runningCancelled_->store(true);
}

void PreviewLoader::Load(std::string type, std::vector<std::uint8_t> bytes, int frameWidth, int frameHeight) {
  {
    std::lock_guard lock(mutex_);
    CancelRunning();
    result_.reset();
    pending_ = Job{++latest_,  std::move(type), std::move(bytes),
                   frameWidth, frameHeight,     std::make_shared<std::atomic<bool>>(false)};
    StartThread();
  }
  wake_.notify_all();
}

void PreviewLoader::Drop() {
  std::lock_guard lock(mutex_);
  ++latest_;
  CancelRunning();
  pending_.reset();
  result_.reset();
}

std::optional<std::optional<Picture>> PreviewLoader::TakeResult() {
  std::lock_guard lock(mutex_);
  return std::exchange(result_, std::nullopt);
}

void PreviewLoader::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || pending_; });
    if (stopping_) return;
    Job job = std::move(*pending_);
    pending_.reset();
    runningCancelled_ = job.cancelled;
    lock.unlock();

    // The decoded picture lives only here: what is kept is its sampling into the frame.
    std::optional<Picture> frame;
    try {
      std::optional<Picture> picture = decode_(job.type, job.bytes, job.frameWidth, job.frameHeight, *job.cancelled);
      std::vector<std::uint8_t>().swap(job.bytes);
      if (picture && !job.cancelled->load()) {
        std::vector<std::uint32_t> pixels = SampleIntoFrame(*picture, job.frameWidth, job.frameHeight);
        if (!pixels.empty()) {
          frame = Picture{static_cast<std::uint32_t>(job.frameWidth), static_cast<std::uint32_t>(job.frameHeight),
                          std::move(pixels)};
        }
      }
    } catch (const std::bad_alloc&) {
      frame.reset();  // short of memory: no preview
    }

    lock.lock();
    runningCancelled_.reset();
    if (job.number != latest_ || job.cancelled->load()) continue;
    result_ = std::move(frame);
    lock.unlock();
    ready_();
    lock.lock();
  }
}

}  // namespace folvane
