#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Runs functions on the thread of one window, in the order they were posted, from any
// thread: the window's own message loop runs them, so they may touch what only that
// thread may. The window passes its messages to OnMessage.
namespace folvane {

class UiTaskQueue {
 public:
  using Task = std::function<void()>;

  // What another thread keeps to post through. It outlives the queue and the window
  // safely: a task posted once either is gone is dropped, never run.
  class Poster {
   public:
    // False when the task was dropped.
    bool operator()(Task task) const;

   private:
    friend class UiTaskQueue;
    struct Shared;
    explicit Poster(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };

  UiTaskQueue();
  // Tasks that wait are dropped.
  ~UiTaskQueue();
  UiTaskQueue(const UiTaskQueue&) = delete;
  UiTaskQueue& operator=(const UiTaskQueue&) = delete;

  // Tasks run on this window's thread from now on; before, they are dropped.
  void Attach(HWND window);
  Poster MakePoster() const { return Poster(shared_); }

  // For every message of the window: runs what waits on the queue's own message, and
  // drops what waits, and all that comes later, when the window is destroyed. True when
  // the message was the queue's.
  bool OnMessage(HWND window, UINT message);

 private:
  void RunWaiting();
  void Close();

  std::shared_ptr<Poster::Shared> shared_;
};

}  // namespace folvane
