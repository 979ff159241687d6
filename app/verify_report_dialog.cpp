/*
 * Builds the window of the verification's report: the constructor keeps the summary line and the
 * damaged rows, and OnInit shows the summary, fills a two-column list with one row for each
 * damaged file, and puts the focus on OK.
 */
#include "app/verify_report_dialog.h"

#include <array>
#include <utility>

#include "app/app_texts.h"
#include "resources/resource_ids.h"

namespace folvane {
namespace {

constexpr std::array<ListColumn, 2> kColumns{{
    {app_texts::kColumnDamagedName, 200},
    {app_texts::kColumnDamage, 370},
}};

}  // namespace

VerifyReport::VerifyReport(std::string summary, std::vector<DamagedFile> rows)
    : Dialog(IDD_VERIFY_REPORT), summary_(std::move(summary)), rows_(std::move(rows)) {}

bool VerifyReport::OnInit() {
  SetItemText(IDN_VERIFY_SUMMARY, summary_);
  list_ = ListView(Item(IDL_VERIFY_PROBLEMS));
  list_.AddColumns(kColumns, Dpi());
  list_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  for (const DamagedFile& row : rows_) list_.AppendRow({row.name, row.problem});
  // An empty list has no row 0 to select.
  if (!rows_.empty()) list_.SelectRow(0);
  SetFocus(Item(IDOK));
  return false;
}

}  // namespace folvane
