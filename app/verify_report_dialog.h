#pragma once

#include <string>
#include <vector>

#include "app/backup_commands.h"
#include "framework/dialog.h"
#include "framework/list_view.h"

namespace folvane {

// The one window of the verification's report: a line that says what was found, and a
// row for each damaged thing. With nothing damaged the list stays empty. "确定" closes it.
class VerifyReport final : public Dialog {
 public:
  VerifyReport(std::string summary, std::vector<DamagedFile> rows);

 protected:
  bool OnInit() override;

 private:
  std::string summary_;
  std::vector<DamagedFile> rows_;
  ListView list_;
};

}  // namespace folvane
