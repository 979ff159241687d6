#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/version_history.h"
#include "framework/dialog.h"
#include "framework/list_view.h"

namespace folvane {

// "历史版本": a row for each version (time, for an entry's history the file, size, what
// happened), "恢复", "另存为…" and "关闭". The versions and what the buttons do are the
// presenter's; the window forwards the selected row.
class VersionHistoryWindow final : public Dialog, private HistoryView {
 public:
  explicit VersionHistoryWindow(VersionHistory& history);

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;

 private:
  // HistoryView
  void ShowVersions(const std::vector<std::vector<std::string>>& rows, int selected) override;
  void EnableCommands(bool restore, bool saveAs) override;
  std::optional<std::string> ChooseVersionPath(const std::string& initialName) override;

  VersionHistory& history_;
  ListView rows_;
  // While the rows are replaced: the list's notifications are the window's own.
  bool showing_ = false;
};

}  // namespace folvane
