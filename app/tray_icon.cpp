#include "app/tray_icon.h"

#include <cwchar>
#include <utility>

#include "app/app_texts.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

constexpr UINT kBalloonTimeout = 1000;
static_assert(kTrayTooltipBytes < sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t));

// Code page 936 text cut to its byte limit, into a field that holds that many UTF-16
// units and a zero: a double-byte character never becomes more than one unit.
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::string& cp936, std::size_t maxBytes) {
  std::wstring wide = Widen(Cp936Prefix(cp936, maxBytes));
  wcsncpy(field, wide.c_str(), N - 1);
  field[N - 1] = L'\0';
}

NOTIFYICONDATAW MakeRecord(HWND owner, UINT flags, HICON icon) {
  NOTIFYICONDATAW record{};
  record.cbSize = sizeof record;
  record.hWnd = owner;
  record.uID = TrayIcon::kIdentifier;
  record.uFlags = flags;
  record.uCallbackMessage = TrayIcon::kCallbackMessage;
  record.hIcon = icon;
  CopyField(record.szTip, Cp936(app_texts::kTrayTip), kTrayTooltipBytes);
  return record;
}

}  // namespace

TrayIcon::TrayIcon(NotifyShell notify) : notify_(std::move(notify)) {}

void TrayIcon::Fill(HWND owner, HICON icon) {
  base_ = MakeRecord(owner, NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO, icon);
  CopyField(base_.szInfo, Cp936(app_texts::kBalloonText), kBalloonTextBytes);
  CopyField(base_.szInfoTitle, Cp936(app_texts::kBalloonTitle), kBalloonTitleBytes);
  base_.dwInfoFlags = NIIF_INFO;
  base_.uTimeout = kBalloonTimeout;
  lit_ = MakeRecord(owner, NIF_MESSAGE | NIF_ICON | NIF_TIP, icon);
  // The slot stays in the notification area but shows nothing.
  dark_ = MakeRecord(owner, NIF_MESSAGE | NIF_ICON | NIF_TIP, nullptr);
}

bool TrayIcon::Add() { return notify_(NIM_ADD, &base_); }

bool TrayIcon::Remove() { return notify_(NIM_DELETE, &base_); }

bool TrayIcon::Modify(TrayRecord record) { return notify_(NIM_MODIFY, &RecordFor(record)); }

void TrayIcon::SetTooltip(const std::string& cp936) {
  CopyField(lit_.szTip, cp936, kTrayTooltipBytes);
  CopyField(dark_.szTip, cp936, kTrayTooltipBytes);
}

void TrayIcon::ClearBalloon() { base_.szInfo[0] = L'\0'; }

// Only the balloon changes: the icon and tooltip stay as the blinking left them.
bool TrayIcon::ShowWarning(const std::string& titleCp936, const std::string& textCp936) {
  NOTIFYICONDATAW record = base_;
  record.uFlags = NIF_INFO;
  CopyField(record.szInfo, textCp936, kBalloonTextBytes);
  CopyField(record.szInfoTitle, titleCp936, kBalloonTitleBytes);
  record.dwInfoFlags = NIIF_WARNING;
  return notify_(NIM_MODIFY, &record);
}

const NOTIFYICONDATAW& TrayIcon::Record(TrayRecord record) const {
  return const_cast<TrayIcon*>(this)->RecordFor(record);
}

NOTIFYICONDATAW& TrayIcon::RecordFor(TrayRecord record) {
  switch (record) {
    case TrayRecord::Lit: return lit_;
    case TrayRecord::Dark: return dark_;
    case TrayRecord::Base: break;
  }
  return base_;
}

}  // namespace folvane
