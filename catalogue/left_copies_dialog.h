#pragma once

#include <vector>

#include "entry/edit_copies.h"
#include "framework/dialog.h"
#include "framework/list_view.h"

namespace folvane {

// The one window of the copies that the last run left changed: a row for each (entry,
// file, last-write time, state, what becomes of it), buttons that set the choice of the
// selected rows or of all rows, and "确定". A choice that a copy does not allow is not
// given to it. Closed any other way, every copy waits for the next start.
class LeftCopiesWindow final : public Dialog {
 public:
  explicit LeftCopiesWindow(std::vector<LeftCopy> copies);
  // After Run: one choice for each copy, in order.
  const std::vector<CopyChoice>& Choices() const { return choices_; }

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  void OnCancel() override;

 private:
  void Choose(const std::vector<int>& rows, CopyChoice choice);
  void AllRows(CopyChoice choice);

  std::vector<LeftCopy> copies_;
  std::vector<CopyChoice> choices_;
  ListView rows_;
};

}  // namespace folvane
