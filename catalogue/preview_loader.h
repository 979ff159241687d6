#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/frame_decoder.h"
#include "imaging/picture.h"

namespace folvane {

// Hands a task to the owner's thread, where it runs later; it may drop the task instead,
// once the owner has gone. Called on the loader's thread.
using PostToOwner = std::function<void(std::function<void()> task)>;

// Decodes the preview on a thread of its own, one picture at a time, so that the window
// never waits for a decoder. Only the latest request counts: asking again drops the one
// before it, running or not, and a result that is not the latest one's never reaches the
// reply. What it hands out is the picture sampled into the frame, nothing bigger.
class PreviewLoader {
 public:
  // The latest request's frame once it is decoded: frameWidth x frameHeight pixels, or
  // none when the bytes held no picture. Runs on the owner's thread.
  using Reply = std::function<void(std::optional<Picture> frame)>;

  // `makeDecoder` runs on the loader's thread when it starts, and the decoder it makes
  // serves every request and goes when the thread ends. `post` takes each reply to the
  // owner's thread.
  PreviewLoader(FrameDecoderMaker makeDecoder, PostToOwner post, Reply reply);
  // Stops the decode that runs, where the decoder allows, and waits for it to end. A
  // reply that is still on its way does nothing.
  ~PreviewLoader();
  PreviewLoader(const PreviewLoader&) = delete;
  PreviewLoader& operator=(const PreviewLoader&) = delete;

  // On the owner's thread, as Drop. Starts decoding these bytes, which the loader keeps,
  // for a frame of this size.
  void Load(std::string type, std::vector<std::uint8_t> bytes, int frameWidth, int frameHeight);
  // Drops the latest request and its reply.
  void Drop();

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
  static std::optional<Picture> DecodeIntoFrame(const FrameDecoder& decode, Job& job);
  // On the loader's thread: the reply of this job goes to the owner's thread, where it
  // runs only if the job is still the latest one then.
  void PostReply(std::uint64_t number, std::optional<Picture> frame);

  FrameDecoderMaker makeDecoder_;
  PostToOwner post_;
  Reply reply_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> pending_;
  std::shared_ptr<std::atomic<bool>> runningCancelled_;
  // The number of the latest request, shared with the replies on their way; 0 once the
  // loader has gone. Written on the owner's thread only.
  std::shared_ptr<std::atomic<std::uint64_t>> latest_ = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::uint64_t requests_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace folvane
