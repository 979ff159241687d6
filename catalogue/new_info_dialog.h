#pragma once

#include <string>

#include "framework/dialog.h"
#include "system/user_interface.h"

namespace folvane {

// Asks for an entry name. Ends with OK only when the name passes the name rules; the
// caller tests whether the name is taken.
class NewInfo final : public Dialog {
 public:
  NewInfo(std::string caption, UserInterface& ui);

  // The accepted name, valid when Run() returned IDOK.
  const std::string& Name() const { return name_; }

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  void OnOK() override;

 private:
  std::string TypedName() const;

  std::string caption_;
  UserInterface& ui_;
  std::string name_;
};

}  // namespace folvane
