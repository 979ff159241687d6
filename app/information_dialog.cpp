/*
 * Fills the information dialog: on opening it adds two tabs and selects and shows the agreement;
 * when the tab control reports a changed selection, the edit box takes the text resource of the
 * new tab and scrolls back to its start.
 */
#include "app/information_dialog.h"

#include <commctrl.h>

#include "framework/resource_data.h"
#include "framework/tab_control.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"

namespace folvane {
namespace {

constexpr int kAgreementTab = 0;

}  // namespace

Information::Information() : Dialog(IDD_INFORMATION) {}

bool Information::OnInit() {
  TabControl tabs(Item(IDT_INFORMATION_TABS));
  // Without either control the dialog still opens, with no tabs or text.
  if (tabs.Handle() && Item(IDE_INFORMATION_TEXT)) {
    tabs.AddTab(0, Cp936("协议"));
    tabs.AddTab(1, Cp936("说明"));
    tabs.Select(kAgreementTab);
    ShowTextOfTab(kAgreementTab);
  }
  return true;
}

bool Information::OnNotify(const NMHDR& header, LRESULT& result) {
  // Other notifications return false, so they are not handled here.
  if (header.idFrom != IDT_INFORMATION_TABS || header.code != TCN_SELCHANGE) return false;
  ShowTextOfTab(TabControl(header.hwndFrom).Selection());
  result = 0;
  return true;
}

// Each text is shown from its top-left corner.
void Information::ShowTextOfTab(int tab) {
  // Any tab other than the agreement's shows the instructions.
  SetItemText(IDE_INFORMATION_TEXT, ResourceData(tab == kAgreementTab ? IDR_AGREEMENT_TEXT : IDR_INSTRUCTIONS_TEXT));
  SendItem(IDE_INFORMATION_TEXT, EM_SETSEL, 0, 0);
  SendItem(IDE_INFORMATION_TEXT, EM_SCROLLCARET);
}

}  // namespace folvane
