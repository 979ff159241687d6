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
// until it closes, which is where the file is written; the end of the session writes it
// too. A file that cannot be read now keeps the book from opening at all.
class AddresList final : public Dialog {
 public:
  AddresList(FileAccess& files, UserInterface& ui);
  ~AddresList() override;

  // The log-off or shutdown: the contacts confirmed so far are written through the
  // book's own writer, without a message. The caller has set the working directory.
  // False when they could not be written; the book stays open as it was.
  bool SaveAtSessionEnd();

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
