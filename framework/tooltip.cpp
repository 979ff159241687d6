/*
 * Wraps a tooltip window whose tools are named by their control handles and cover each control
 * whole. Create must come first: without a window, AddTool answers false and SetText and Relay do
 * nothing.
 */
#include "framework/tooltip.h"

#include <commctrl.h>

namespace folvane {
namespace {

// Adding a tool and updating its text must name it by the same owner and id, so one helper builds
// both.
TOOLINFOW ToolOf(HWND owner, HWND control) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  return tool;
}

}  // namespace

bool Tooltip::Create(HWND owner) {
  owner_ = owner;
  window_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  return window_ != nullptr;
}

bool Tooltip::AddTool(HWND control) {
  if (!window_ || !control) return false;
  TOOLINFOW tool = ToolOf(owner_, control);
  // The tool starts with empty text; SetText gives it its text later.
  tool.lpszText = const_cast<wchar_t*>(L"");
  return SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
}

void Tooltip::SetText(HWND control, std::wstring& shown, const std::wstring& text) {
  // Unchanged text sends no update message.
  if (!window_ || shown == text) return;
  shown = text;
  TOOLINFOW tool = ToolOf(owner_, control);
  tool.lpszText = shown.data();
  SendMessageW(window_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tooltip::Relay(MSG& message) {
  if (window_) SendMessageW(window_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
}

}  // namespace folvane
