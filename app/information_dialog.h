#pragma once

#include "framework/dialog.h"

namespace folvane {

// The agreement and the instructions on two tabs. OK accepts the agreement, Cancel
// declines it; the caller ends the program on Cancel.
class Information final : public Dialog {
 public:
  Information();

 protected:
  bool OnInit() override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;

 private:
  void ShowTextOfTab(int tab);
};

}  // namespace folvane
