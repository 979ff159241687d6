/*
 * Keeps one live script per thread in a thread-local pointer, which a CBT hook and a timer
 * callback both read. The hook arms a timer on each dialog activated while steps wait, and the
 * timer pops and runs one step inside that dialog's modal loop. The script must exist before the
 * code under test opens its dialogs.
 */
#include "tests/support/dialog_script.h"

#include <gtest/gtest.h>

namespace folvane {
namespace {

constexpr UINT_PTR kStepTimer = 0x5CF1;
constexpr UINT kStepDelay = 50;

thread_local DialogScript* activeScript = nullptr;

bool IsDialogWindow(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  return std::wstring_view(name) == L"#32770";
}

}  // namespace

DialogScript::DialogScript() {
  activeScript = this;
  hook_ = SetWindowsHookExW(WH_CBT, &DialogScript::Hook, nullptr, GetCurrentThreadId());
}

DialogScript::~DialogScript() {
  UnhookWindowsHookEx(hook_);
  activeScript = nullptr;
  EXPECT_TRUE(steps_.empty()) << steps_.size() << " scripted steps did not run";
}

LRESULT CALLBACK DialogScript::Hook(int code, WPARAM wParam, LPARAM lParam) {
  DialogScript* script = activeScript;
  // armed_ stops a dialog that is activated again before the timer fires from arming a second
  // timer, so each step runs once.
  if (script && code == HCBT_ACTIVATE && !script->armed_ && !script->steps_.empty()) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (IsDialogWindow(window)) {
      script->armed_ = true;
      SetTimer(window, kStepTimer, kStepDelay, &DialogScript::RunStep);
    }
  }
  return CallNextHookEx(script ? script->hook_ : nullptr, code, wParam, lParam);
}

void CALLBACK DialogScript::RunStep(HWND window, UINT, UINT_PTR id, DWORD) {
  // Killed first, so the timer cannot fire again while the step runs a nested modal loop.
  KillTimer(window, id);
  DialogScript* script = activeScript;
  if (!script) return;
  // Cleared before the step runs, so a dialog the step opens can arm the next step.
  script->armed_ = false;
  if (script->steps_.empty()) return;
  Step step = std::move(script->steps_.front());
  script->steps_.pop_front();
  step(window);
}

void Click(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::wstring TextOf(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // Shrunk to the count actually copied, which drops the slot kept for the terminator.
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

RECT ClientRectOf(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // Maps both corners, top-left and bottom-right, from screen to parent client coordinates.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace folvane
