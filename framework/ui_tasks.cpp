#include "framework/ui_tasks.h"

#include <utility>

namespace folvane {
namespace {

// Registered, so that no window's own message ids can meet it.
UINT TaskMessage() {
  static const UINT message = RegisterWindowMessageW(L"Folvane.UiTasks");
  return message;
}

}  // namespace

struct UiTaskQueue::Poster::Shared {
  std::mutex mutex;
  // Null while no window takes tasks.
  HWND window = nullptr;
  std::deque<Task> waiting;
};

// One message stands for every task that waits, so a burst of tasks costs one message.
// A window that has gone takes no message, and then nothing waits for one.
bool UiTaskQueue::Poster::operator()(Task task) const {
  std::deque<Task> dropped;
  std::lock_guard lock(shared_->mutex);
  if (!shared_->window) return false;
  shared_->waiting.push_back(std::move(task));
  if (shared_->waiting.size() > 1) return true;
  if (PostMessageW(shared_->window, TaskMessage(), 0, 0)) return true;
  shared_->window = nullptr;
  dropped.swap(shared_->waiting);
  return false;
}

UiTaskQueue::UiTaskQueue() : shared_(std::make_shared<Poster::Shared>()) {}

UiTaskQueue::~UiTaskQueue() { Close(); }

void UiTaskQueue::Attach(HWND window) {
  std::lock_guard lock(shared_->mutex);
  shared_->window = window;
}

bool UiTaskQueue::OnMessage(HWND window, UINT message) {
  if (message == WM_DESTROY) {
    Close();
    return false;
  }
  if (message != TaskMessage()) return false;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->window != window) return true;
  }
  RunWaiting();
  return true;
}

// The tasks run outside the lock: one may post again, and that posts a new message.
void UiTaskQueue::RunWaiting() {
  std::deque<Task> tasks;
  {
    std::lock_guard lock(shared_->mutex);
    tasks.swap(shared_->waiting);
  }
  for (Task& task : tasks) task();
}

// The dropped tasks go outside the lock: what they hold may take time to let go.
void UiTaskQueue::Close() {
  std::deque<Task> dropped;
  std::lock_guard lock(shared_->mutex);
  shared_->window = nullptr;
  dropped.swap(shared_->waiting);
}

}  // namespace folvane
