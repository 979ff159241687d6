#include "catalogue/preview_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace folvane {
namespace {

using namespace std::chrono_literals;

// A guard against a loader that never answers, not a figure: the test fails instead of
// hanging.
constexpr auto kDeadlock = 30s;

// A decoder whose decodes of type "slow" wait until the test lets them go (or until they
// are cancelled), and a record of what it was given and of the loader's calls.
class Decodes {
 public:
  FrameDecoder Decoder() {
    return [this](std::string_view type, std::span<const std::uint8_t> bytes, int, int,
                  const std::atomic<bool>& cancelled) -> std::optional<Picture> {
      std::unique_lock lock(mutex_);
      started_.emplace_back(type);
      changed_.notify_all();
      if (type == "slow") {
        // The loader only sets the flag: it is looked at now and then, as a decoder does
        // between its rows.
        while (!released_ && !cancelled.load()) changed_.wait_for(lock, 5ms);
        if (cancelled.load()) ++stoppedEarly_;
      }
      if (type == "none") return std::nullopt;
      // One pixel whose value is the first byte, so each result tells whose it is.
      Picture picture{1, 1, {bytes.empty() ? 0u : bytes[0]}};
      return picture;
    };
  }
  std::function<void()> Ready() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++ready_;
      changed_.notify_all();
    };
  }
  bool WaitUntilStarted(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadlock, [&] { return started_.size() >= count; });
  }
  bool WaitUntilReady(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadlock, [&] { return ready_ >= count; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int StoppedEarly() {
    std::lock_guard lock(mutex_);
    return stoppedEarly_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  bool released_ = false;
  int ready_ = 0;
  int stoppedEarly_ = 0;
};

std::vector<std::uint8_t> Bytes(std::uint8_t first) { return {first, 0, 0}; }

// The frame handed out is the picture sampled into the frame's size.
TEST(PreviewLoader, HandsOutTheLatestPictureSampledIntoTheFrame) {
  Decodes decodes;
  PreviewLoader loader(decodes.Decoder(), decodes.Ready());
  EXPECT_FALSE(loader.TakeResult());

  loader.Load("png", Bytes(7), 3, 2);
  ASSERT_TRUE(decodes.WaitUntilReady(1));
  std::optional<std::optional<Picture>> result = loader.TakeResult();
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->width, 3u);
  EXPECT_EQ((*result)->height, 2u);
  EXPECT_EQ((*result)->pixels, std::vector<std::uint32_t>(6, 7u));
  // Taken once.
  EXPECT_FALSE(loader.TakeResult());

  // Bytes that are no picture: a result with no picture in it.
  loader.Load("none", Bytes(1), 3, 2);
  ASSERT_TRUE(decodes.WaitUntilReady(2));
  result = loader.TakeResult();
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
}

// Two requests in quick succession: the first one's decode is told to stop, and its
// picture, even if it comes, is never handed out after the second was asked for.
TEST(PreviewLoader, AStaleDecodeNeverOverwritesTheNewerOne) {
  Decodes decodes;
  PreviewLoader loader(decodes.Decoder(), decodes.Ready());
  loader.Load("slow", Bytes(1), 1, 1);
  ASSERT_TRUE(decodes.WaitUntilStarted(1));

  loader.Load("png", Bytes(2), 1, 1);
  ASSERT_TRUE(decodes.WaitUntilReady(1));
  std::optional<std::optional<Picture>> result = loader.TakeResult();
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->pixels, std::vector<std::uint32_t>{2u});
  EXPECT_EQ(decodes.StoppedEarly(), 1);
}

// Dropped while it runs: nothing is handed out. The loader goes while a decode runs:
// the decode is told to stop and the loader waits for it.
TEST(PreviewLoader, ADroppedOrAbandonedDecodeHandsOutNothing) {
  Decodes decodes;
  {
    PreviewLoader loader(decodes.Decoder(), decodes.Ready());
    loader.Load("slow", Bytes(1), 1, 1);
    ASSERT_TRUE(decodes.WaitUntilStarted(1));
    loader.Drop();
    EXPECT_FALSE(loader.TakeResult());
    // The next request runs after the dropped one has stopped.
    loader.Load("png", Bytes(3), 1, 1);
    ASSERT_TRUE(decodes.WaitUntilReady(1));
    ASSERT_TRUE(loader.TakeResult());

    loader.Load("slow", Bytes(4), 1, 1);
    ASSERT_TRUE(decodes.WaitUntilStarted(3));
  }
  EXPECT_EQ(decodes.StoppedEarly(), 2);
}

}  // namespace
}  // namespace folvane
