#include "app/background_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/posted_tasks.h"

namespace folvane {
namespace {

using namespace std::chrono_literals;

struct Figures {
  std::uint64_t done;
  std::uint64_t total;
  bool operator==(const Figures&) const = default;
};

// The owner's side sees the latest figures of a burst, then the end, and only then is
// the job over; the end runs on the owner's thread, never on the job's.
TEST(BackgroundJob, ReportsTheLatestFiguresThenEndsOnTheOwnersThread) {
  PostedTasks owner;
  BackgroundJob job(owner.Poster());
  std::vector<Figures> shown;
  std::thread::id endThread;
  bool runningAtEnd = true;
  ASSERT_TRUE(job.Start(
      [](const BackgroundJob::Progress& progress) -> std::function<void()> {
        for (std::uint64_t i = 1; i <= 5; ++i) progress(i, 5);
        return nullptr;
      },
      [&](std::uint64_t done, std::uint64_t total) {
        shown.push_back({done, total});
      }));
  EXPECT_TRUE(job.Running());
  // One task for the burst of figures, one for the end.
  ASSERT_TRUE(owner.WaitFor(2));
  owner.RunAll();
  EXPECT_EQ(shown, (std::vector<Figures>{{5, 5}}));
  EXPECT_FALSE(job.Running());

  ASSERT_TRUE(job.Start(
      [&](const BackgroundJob::Progress&) -> std::function<void()> {
        return [&] {
          endThread = std::this_thread::get_id();
          runningAtEnd = job.Running();
        };
      },
      nullptr));
  ASSERT_TRUE(owner.WaitFor(1));
  owner.RunAll();
  EXPECT_EQ(endThread, std::this_thread::get_id());
  EXPECT_FALSE(runningAtEnd);
}

TEST(BackgroundJob, RefusesASecondJobWhileOneRuns) {
  PostedTasks owner;
  BackgroundJob job(owner.Poster());
  std::atomic<bool> release{false};
  ASSERT_TRUE(job.Start(
      [&](const BackgroundJob::Progress&) -> std::function<void()> {
        while (!release.load()) std::this_thread::sleep_for(1ms);
        return nullptr;
      },
      nullptr));
  bool secondRan = false;
  EXPECT_FALSE(job.Start(
      [&](const BackgroundJob::Progress&) -> std::function<void()> {
        secondRan = true;
        return nullptr;
      },
      nullptr));
  release.store(true);
  ASSERT_TRUE(owner.WaitFor(1));
  owner.RunAll();
  EXPECT_FALSE(secondRan);
  EXPECT_FALSE(job.Running());
}

// The work learns of the cancel through its progress, and stops there.
TEST(BackgroundJob, CancelTurnsTheProgressAnswerFalse) {
  PostedTasks owner;
  BackgroundJob job(owner.Poster());
  std::atomic<bool> cancelled{false};
  std::atomic<int> reportsAfterCancel{0};
  ASSERT_TRUE(job.Start(
      [&](const BackgroundJob::Progress& progress) -> std::function<void()> {
        while (progress(1, 2)) std::this_thread::sleep_for(1ms);
        reportsAfterCancel = 1;
        return [&] { cancelled = true; };
      },
      nullptr));
  job.Cancel();
  ASSERT_TRUE(owner.WaitFor(1));
  // The progress tasks may come before the end: run until the end has come.
  for (int i = 0; i < 1000 && !cancelled; ++i) {
    owner.WaitFor(1, 10ms);
    owner.RunAll();
  }
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(reportsAfterCancel, 1);
}

// A job that goes while its work runs stops the work and waits for it; what the work
// posted never reaches the owner.
TEST(BackgroundJob, GoingCancelsWaitsAndDropsItsEnd) {
  PostedTasks owner;
  bool ended = false;
  bool shown = false;
  std::atomic<bool> started{false};
  std::atomic<bool> stopped{false};
  {
    BackgroundJob job(owner.Poster());
    ASSERT_TRUE(job.Start(
        [&](const BackgroundJob::Progress& progress) -> std::function<void()> {
          started = true;
          while (progress(1, 1)) std::this_thread::sleep_for(1ms);
          stopped = true;
          return [&] { ended = true; };
        },
        [&](std::uint64_t, std::uint64_t) { shown = true; }));
    while (!started) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(stopped);
  owner.RunAll();
  EXPECT_FALSE(ended);
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace folvane
