#include "app/information_dialog.h"

#include <commctrl.h>

#include "framework/resource_data.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

constexpr int kAgreementTab = 0;

void AddTab(HWND tabs, int index, const std::string& text) {
  std::wstring wide = Widen(text);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = wide.data();
  SendMessageW(tabs, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

Information::Information() : Dialog(IDD_INFORMATION) {}

bool Information::OnInit() {
  HWND tabs = Item(IDT_INFORMATION_TABS);
  if (tabs && Item(IDE_INFORMATION_TEXT)) {
    AddTab(tabs, 0, Cp936("协议"));
    AddTab(tabs, 1, Cp936("说明"));
    SendMessageW(tabs, TCM_SETCURSEL, kAgreementTab, 0);
    ShowTextOfTab(kAgreementTab);
  }
  return true;
}

bool Information::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDT_INFORMATION_TABS || header.code != TCN_SELCHANGE) return false;
  ShowTextOfTab(static_cast<int>(SendMessageW(header.hwndFrom, TCM_GETCURSEL, 0, 0)));
  result = 0;
  return true;
}

// Each text is shown from its top-left corner.
void Information::ShowTextOfTab(int tab) {
  SetItemText(IDE_INFORMATION_TEXT, ResourceData(tab == kAgreementTab ? IDR_AGREEMENT_TEXT : IDR_INSTRUCTIONS_TEXT));
  SendDlgItemMessageW(Handle(), IDE_INFORMATION_TEXT, EM_SETSEL, 0, 0);
  SendDlgItemMessageW(Handle(), IDE_INFORMATION_TEXT, EM_SCROLLCARET, 0, 0);
}

}  // namespace folvane
