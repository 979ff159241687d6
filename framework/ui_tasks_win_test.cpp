#include "framework/ui_tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace folvane {
namespace {

// A bare window whose procedure hands every message to the queue first.
class TaskWindow {
 public:
  TaskWindow() {
    static const ATOM windowClass = [] {
      WNDCLASSW description{};
      description.lpfnWndProc = &TaskWindow::Procedure;
      description.hInstance = GetModuleHandleW(nullptr);
      description.lpszClassName = L"FolvaneTaskWindowTest";
      return RegisterClassW(&description);
    }();
    window_ = CreateWindowW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(windowClass)), L"", WS_POPUP, 0, 0, 10, 10,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&queue));
    queue.Attach(window_);
  }
  ~TaskWindow() { Destroy(); }
  void Destroy() {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
  }
  HWND Handle() const { return window_; }

  UiTaskQueue queue;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* queue = reinterpret_cast<UiTaskQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (queue && queue->OnMessage(window, message)) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
};

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Posted from another thread, the tasks run on the window's thread, in their order, when
// its messages are handled, and not before; one task may post the next.
TEST(UiTaskQueue, TasksFromAnotherThreadRunOnTheWindowsThreadInOrder) {
  TaskWindow window;
  UiTaskQueue::Poster post = window.queue.MakePoster();
  std::vector<int> ran;
  std::vector<DWORD> threads;
  std::thread other([&] {
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(post([&, i] {
        ran.push_back(i);
        threads.push_back(GetCurrentThreadId());
      }));
    }
  });
  other.join();
  EXPECT_TRUE(ran.empty());
  Pump();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(threads, std::vector<DWORD>(3, GetCurrentThreadId()));

  post([&] { post([&] { ran.push_back(5); }); });
  Pump();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 5}));
}

// What waits when the window is destroyed never runs, and what is posted after is
// dropped, also through a poster that outlives the queue itself; so nothing ever runs on
// what has gone. The tasks' captures are let go.
TEST(UiTaskQueue, TasksForAWindowThatHasGoneAreDroppedUnrun) {
  auto held = std::make_shared<int>(0);
  int ran = 0;
  UiTaskQueue::Poster post = [&] {
    auto window = std::make_unique<TaskWindow>();
    UiTaskQueue::Poster poster = window->queue.MakePoster();
    EXPECT_TRUE(poster([&ran, held] { ++ran; }));
    window->Destroy();
    EXPECT_FALSE(poster([&ran, held] { ++ran; }));
    Pump();
    return poster;
  }();
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(post([&ran, held] { ++ran; }));
  Pump();
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(held.use_count(), 1);

  // A queue not attached to a window yet takes nothing either.
  UiTaskQueue unattached;
  EXPECT_FALSE(unattached.MakePoster()([&ran] { ++ran; }));
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace folvane
