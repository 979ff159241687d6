#include "catalogue/preview_loader.h"

#include <new>
#include <utility>

#include "imaging/picture_sampling.h"

namespace folvane {

PreviewLoader::PreviewLoader(FrameDecoderMaker makeDecoder, PostToOwner post, Reply reply)
    : makeDecoder_(std::move(makeDecoder)), post_(std::move(post)), reply_(std::move(reply)) {}

PreviewLoader::~PreviewLoader() {
  latest_->store(0);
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
    latest_->store(++requests_);
    pending_ = Job{requests_,  std::move(type), std::move(bytes),
                   frameWidth, frameHeight,     std::make_shared<std::atomic<bool>>(false)};
    StartThread();
  }
  wake_.notify_all();
}

void PreviewLoader::Drop() {
  std::lock_guard lock(mutex_);
  latest_->store(++requests_);
  CancelRunning();
  pending_.reset();
}

// The decoded picture lives only here: what is kept is its sampling into the frame.
std::optional<Picture> PreviewLoader::DecodeIntoFrame(const FrameDecoder& decode, Job& job) {
  try {
    std::optional<Picture> picture = decode(job.type, job.bytes, job.frameWidth, job.frameHeight, *job.cancelled);
    std::vector<std::uint8_t>().swap(job.bytes);
    if (!picture || job.cancelled->load()) return std::nullopt;
    std::vector<std::uint32_t> pixels = SampleIntoFrame(*picture, job.frameWidth, job.frameHeight);
    if (pixels.empty()) return std::nullopt;
    return Picture{static_cast<std::uint32_t>(job.frameWidth), static_cast<std::uint32_t>(job.frameHeight),
                   std::move(pixels)};
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // short of memory: no preview
  }
}

// The check runs where the reply does, on the owner's thread, because a newer request
// may come after the reply was posted and before it runs; the latest number turns 0 when
// the loader goes, so that a late reply never reaches an owner that has gone.
void PreviewLoader::PostReply(std::uint64_t number, std::optional<Picture> frame) {
  post_([latest = latest_, number, reply = reply_, frame = std::move(frame)]() mutable {
    if (latest->load() == number) reply(std::move(frame));
  });
}

// The decoder is made and let go on this thread, so that what it sets up for the thread
// is set up once.
void PreviewLoader::Run() {
  FrameDecoder decode;
  try {
    decode = makeDecoder_();
  } catch (const std::bad_alloc&) {
    decode = nullptr;  // no decoder: every request gives no preview
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || pending_; });
    if (stopping_) break;
    Job job = std::move(*pending_);
    pending_.reset();
    runningCancelled_ = job.cancelled;
    lock.unlock();

    std::optional<Picture> frame = decode ? DecodeIntoFrame(decode, job) : std::nullopt;

    lock.lock();
    runningCancelled_.reset();
    if (job.cancelled->load()) continue;
    lock.unlock();
    PostReply(job.number, std::move(frame));
    lock.lock();
  }
  lock.unlock();
  decode = nullptr;
}

}  // namespace folvane
