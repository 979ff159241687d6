#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "imaging/picture.h"

namespace folvane {

// Decodes a stored picture by its type (the stored file's extension) for a frame of the
// given size: upright, and no larger than it needs to be to cover the frame. None for
// bytes that are no picture of that type. Runs on the loader's thread; `cancelled` turns
// true when the result is no longer wanted, and a decoder that can stop early does.
using FrameDecoder =
    std::function<std::optional<Picture>(std::string_view type, std::span<const std::uint8_t> bytes, int frameWidth,
                                         int frameHeight, const std::atomic<bool>& cancelled)>;

// Decodes the preview on a thread of its own, one picture at a time, so that the window
// never waits for a decoder. Only the latest request counts: asking again drops the one
// before it, running or not, and a result that is not the latest one's is never handed
// out. What it hands out is the picture sampled into the frame, nothing bigger.
class PreviewLoader {
 public:
  // `ready` is called on the loader's thread whenever a result waits: it may only pass
  // the news on to the owner's thread (post a message), which then calls TakeResult.
  PreviewLoader(FrameDecoder decode, std::function<void()> ready);
  // Stops the decode that runs, where the decoder allows, and waits for it to end.
  ~PreviewLoader();
  PreviewLoader(const PreviewLoader&) = delete;
  PreviewLoader& operator=(const PreviewLoader&) = delete;

  // Starts decoding these bytes, which the loader keeps, for a frame of this size.
  void Load(std::string type, std::vector<std::uint8_t> bytes, int frameWidth, int frameHeight);
  // Drops the latest request and its result.
  void Drop();

  // The latest request's frame once it is decoded: frameWidth x frameHeight pixels, or
  // none inside when the bytes held no picture. Nothing when no such result waits.
  std::optional<std::optional<Picture>> TakeResult();

 private:
  struct Job {
    std::uint64_t number = 0;
    std::string type;
    std::vector<std::uint8_t> bytes;
    int frameWidth = 0;
    int frameHeight = 0;
    std::shared_ptr<std::atomic<bool>> cancelled;
  };

  void Run();
  void StartThread();
  // Under the lock: the running job is no longer wanted.
  void CancelRunning();

  FrameDecoder decode_;
  std::function<void()> ready_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> pending_;
  std::shared_ptr<std::atomic<bool>> runningCancelled_;
  std::uint64_t latest_ = 0;
  std::optional<std::optional<Picture>> result_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace folvane
