#include "catalogue/preview_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/posted_tasks.h"

namespace folvane {
namespace {

using namespace std::chrono_literals;

// A guard against a loader that never answers, not a figure: the test fails instead of
// hanging.
constexpr auto kDeadlock = 30s;

// A decoder whose decodes of type "slow" wait until the test lets them go (or until they
// are cancelled), and a record of what it was given, of where it was made and let go.
class Decodes {
 public:
  FrameDecoderMaker Maker() {
    return [this] {
      {
        std::lock_guard lock(mutex_);
        ++made_;
        madeOn_ = std::this_thread::get_id();
      }
      // Every copy of the decoder holds it; the last copy to go records its thread.
      auto goneOn = std::shared_ptr<void>(nullptr, [this](void*) {
        std::lock_guard lock(mutex_);
        goneOn_ = std::this_thread::get_id();
      });
      return [this, goneOn](std::string_view type, std::span<const std::uint8_t> bytes, int, int,
                            const std::atomic<bool>& cancelled) { return Decode(type, bytes, cancelled); };
    };
  }
  bool WaitUntilStarted(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadlock, [&] { return started_.size() >= count; });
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
  int Made() {
    std::lock_guard lock(mutex_);
    return made_;
  }
  std::thread::id MadeOn() {
    std::lock_guard lock(mutex_);
    return madeOn_;
  }
  std::thread::id GoneOn() {
    std::lock_guard lock(mutex_);
    return goneOn_;
  }

 private:
  std::optional<Picture> Decode(std::string_view type, std::span<const std::uint8_t> bytes,
                                const std::atomic<bool>& cancelled) {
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
    return Picture{1, 1, {bytes.empty() ? 0u : bytes[0]}};
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  bool released_ = false;
  int stoppedEarly_ = 0;
  int made_ = 0;
  std::thread::id madeOn_;
  std::thread::id goneOn_;
};

std::vector<std::uint8_t> Bytes(std::uint8_t first) { return {first, 0, 0}; }

// What reached the reply, and on which thread.
struct Replies {
  PreviewLoader::Reply Reply() {
    return [this](std::optional<Picture> frame) {
      frames.push_back(std::move(frame));
      threads.push_back(std::this_thread::get_id());
    };
  }
  // The first pixel of each frame that came, 0 for none.
  std::vector<std::uint32_t> Firsts() const {
    std::vector<std::uint32_t> firsts;
    for (const auto& frame : frames) firsts.push_back(frame ? frame->pixels.at(0) : 0u);
    return firsts;
  }
  std::vector<std::optional<Picture>> frames;
  std::vector<std::thread::id> threads;
};

// The frame comes through the reply, on the thread that runs the posted tasks (the
// owner's), sampled into the frame's size, once.
TEST(PreviewLoader, RepliesOnTheOwnersThreadWithThePictureSampledIntoTheFrame) {
  Decodes decodes;
  PostedTasks owner;
  Replies replies;
  PreviewLoader loader(decodes.Maker(), owner.Poster(), replies.Reply());

  loader.Load("png", Bytes(7), 3, 2);
  ASSERT_TRUE(owner.WaitFor(1));
  EXPECT_TRUE(replies.frames.empty());  // nothing reaches the owner but through its thread
  EXPECT_EQ(owner.RunAll(), 1);
  ASSERT_EQ(replies.frames.size(), 1u);
  ASSERT_TRUE(replies.frames[0]);
  EXPECT_EQ(replies.frames[0]->width, 3u);
  EXPECT_EQ(replies.frames[0]->height, 2u);
  EXPECT_EQ(replies.frames[0]->pixels, std::vector<std::uint32_t>(6, 7u));
  EXPECT_EQ(replies.threads[0], std::this_thread::get_id());

  // Bytes that are no picture: a reply with no picture in it.
  loader.Load("none", Bytes(1), 3, 2);
  ASSERT_TRUE(owner.WaitFor(1));
  owner.RunAll();
  ASSERT_EQ(replies.frames.size(), 2u);
  EXPECT_FALSE(replies.frames[1]);
}

// Two requests in quick succession: the first one's decode is told to stop, and its
// picture never reaches the reply, also when it was already on its way to the owner's
// thread as the second was asked for. A drop stops a reply on its way the same way.
TEST(PreviewLoader, OnlyTheLatestRequestReachesTheReply) {
  Decodes decodes;
  PostedTasks owner;
  Replies replies;
  PreviewLoader loader(decodes.Maker(), owner.Poster(), replies.Reply());
  loader.Load("slow", Bytes(1), 1, 1);
  ASSERT_TRUE(decodes.WaitUntilStarted(1));
  loader.Load("png", Bytes(2), 1, 1);
  ASSERT_TRUE(owner.WaitFor(1));
  owner.RunAll();
  EXPECT_EQ(replies.Firsts(), std::vector<std::uint32_t>{2u});
  EXPECT_EQ(decodes.StoppedEarly(), 1);

  // Posted, not yet run, when the next request comes.
  loader.Load("png", Bytes(3), 1, 1);
  ASSERT_TRUE(owner.WaitFor(1));
  loader.Load("png", Bytes(4), 1, 1);
  ASSERT_TRUE(owner.WaitFor(2));
  owner.RunAll();
  EXPECT_EQ(replies.Firsts(), (std::vector<std::uint32_t>{2u, 4u}));

  loader.Load("png", Bytes(5), 1, 1);
  ASSERT_TRUE(owner.WaitFor(1));
  loader.Drop();
  owner.RunAll();
  EXPECT_EQ(replies.Firsts(), (std::vector<std::uint32_t>{2u, 4u}));
}

// Dropped while it runs: nothing comes. The loader goes while a decode runs: the decode
// is told to stop and the loader waits for it; a reply posted before the loader went
// does nothing when it runs after.
TEST(PreviewLoader, ADroppedOrAbandonedDecodeRepliesNothing) {
  Decodes decodes;
  PostedTasks owner;
  Replies replies;
  {
    PreviewLoader loader(decodes.Maker(), owner.Poster(), replies.Reply());
    loader.Load("slow", Bytes(1), 1, 1);
    ASSERT_TRUE(decodes.WaitUntilStarted(1));
    loader.Drop();
    // The next request runs after the dropped one has stopped.
    loader.Load("png", Bytes(3), 1, 1);
    ASSERT_TRUE(owner.WaitFor(1));
    EXPECT_EQ(owner.RunAll(), 1);
    EXPECT_EQ(replies.Firsts(), std::vector<std::uint32_t>{3u});

    loader.Load("png", Bytes(6), 1, 1);
    ASSERT_TRUE(owner.WaitFor(1));
    loader.Load("slow", Bytes(4), 1, 1);
    ASSERT_TRUE(decodes.WaitUntilStarted(4));
  }
  EXPECT_EQ(decodes.StoppedEarly(), 2);
  owner.RunAll();
  EXPECT_EQ(replies.Firsts(), std::vector<std::uint32_t>{3u});
}

// The decoder is made once, on the loader's own thread, serves every request and goes
// on that thread when the loader ends: what a decoder sets up for its thread (COM) is
// set up once and taken down where it was set up.
TEST(PreviewLoader, OneDecoderIsMadeAndLetGoOnTheLoadersThread) {
  Decodes decodes;
  PostedTasks owner;
  Replies replies;
  {
    PreviewLoader loader(decodes.Maker(), owner.Poster(), replies.Reply());
    EXPECT_EQ(decodes.Made(), 0);  // a window that never previews starts no thread
    for (std::uint8_t first : {1, 2, 3}) {
      loader.Load("png", Bytes(first), 1, 1);
      ASSERT_TRUE(owner.WaitFor(1));
      owner.RunAll();
    }
    EXPECT_EQ(replies.Firsts(), (std::vector<std::uint32_t>{1u, 2u, 3u}));
    EXPECT_EQ(decodes.Made(), 1);
    EXPECT_NE(decodes.MadeOn(), std::this_thread::get_id());
    EXPECT_EQ(decodes.GoneOn(), std::thread::id());
  }
  EXPECT_EQ(decodes.GoneOn(), decodes.MadeOn());
}

}  // namespace
}  // namespace folvane
