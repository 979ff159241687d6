#pragma once

#include <windows.h>

#include <commctrl.h>

#include "addressbook/address_book_list.h"
#include "framework/dialog.h"
#include "framework/list_view.h"
#include "system/file_access.h"
#include "system/user_interface.h"

namespace folvane {

// The address book: loads the contacts when it opens and holds every change in memory
// until it closes, which is the one place where the file is written.
class AddresList final : public Dialog {
 public:
  AddresList(FileAccess& files, UserInterface& ui);
  ~AddresList() override;

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  // "显示联系人", also Enter.
  void OnOK() override;
  // "关闭", Esc and the close box: save, then end.
  void OnCancel() override;

 private:
  void SetUpList();
  void FillRows();
  void GiveRowText(NMLVDISPINFOW& request);
  void Refilter();
  void OpenActivated(int row);
  void AddContact();
  void DeleteSelected();

  FileAccess& files_;
  UserInterface& ui_;
  AddressBookList book_;
  bool fileKept_ = false;
  HFONT font_ = nullptr;
  ListView rows_;
};

}  // namespace folvane
