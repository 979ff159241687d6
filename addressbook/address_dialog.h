#pragma once

#include <windows.h>

#include "addressbook/contact.h"
#include "framework/dialog.h"
#include "framework/list_view.h"
#include "system/user_interface.h"

namespace folvane {

// One contact: its name and its ten fields. Viewing shows a selected field's value
// below the list; editing puts a value editor over the selected row's value cell. All
// changes go to a working copy, which "保存" copies into the listed contact; "关闭"
// drops what was not saved. Enter saves while editing and does nothing while viewing,
// so it neither drops an edit nor ends a new contact without its name.
class Address final : public Dialog {
 public:
  // listed: the contact in the address book's list, or null for a new contact. It must
  // outlive the dialog.
  Address(Contact* listed, UserInterface& ui);
  ~Address() override;

  // The working copy, for the caller to take over after OK for a new contact.
  Contact TakeWorkingCopy();

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnOK() override;

 private:
  void SetUpFieldList();
  void SetEditing(bool editing);
  void FollowSelection();
  void PlaceValueEditor(int row);
  void MoveValueEditor();
  void TakeEditedValue();
  void Save();
  static LRESULT CALLBACK FieldListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                             DWORD_PTR data);

  UserInterface& ui_;
  Contact* listed_;
  Contact working_;
  bool editing_;
  HFONT font_ = nullptr;
  ListView fields_;
  // A child of the field list, where the dialog's own lookups by id do not find it.
  HWND valueEditor_ = nullptr;
};

}  // namespace folvane
