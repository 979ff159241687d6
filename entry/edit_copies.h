#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "entry/save_history.h"
#include "system/file_access.h"
#include "system/user_interface.h"

// The copies of stored files in Tmp\<entry name>\: the one owner of what may be deleted
// there. A copy that an earlier run left changed (the program was quit from the icon's
// menu, the Windows session ended, the process died) may hold the user's only edit: the
// start lists every such copy once, the user says what becomes of each, and until then
// no clear deletes it. Nothing under Tmp is followed through a link: a link is neither
// listed, nor read, nor written or deleted through; a clear removes the link itself.
namespace folvane {

// Whether the entry of a left copy can take it back.
enum class CopyEntry {
  There,
  // No container of that name: the entry was deleted or renamed. Saving makes it anew.
  Gone,
  // The container is there but cannot be read or is refused (another machine's stamp,
  // another format): it is never written over, so the copy can only be exported.
  Unreadable,
};

// One copy that an earlier run left in Tmp\<entry>\ and that differs from its stored
// file (another last-write time, or no stored file of its name).
struct LeftCopy {
  std::string entry;
  std::string file;
  FileTime writeTime = 0;
  std::uint64_t size = 0;
  CopyEntry entryState = CopyEntry::There;
  // False while another program holds it open for writing: its time and size are not
  // known, and it can only wait or be deleted.
  bool readable = true;
};

// What the user chose for a copy. Keep leaves it in Tmp for the next start, which lists
// it again; it is the only way a copy outlives the offer untouched.
enum class CopyChoice { Save, Discard, Keep, Export };

// Saving needs an entry that takes files (there, or gone and then made anew) and a
// readable copy of at least one byte (an entry stores no empty files); exporting needs a
// readable copy. Keeping and not saving are always allowed.
bool CopyAllows(const LeftCopy& copy, CopyChoice choice);
// What the list starts with: saving where it is allowed; an empty copy is not saved
// (there is nothing in it to keep); anything else waits for the next start unless the
// user says otherwise.
CopyChoice FirstChoice(const LeftCopy& copy);
// The texts of the copy's row, code page 936: entry, file, last-write time, state, choice.
std::vector<std::string> LeftCopyRowTexts(const LeftCopy& copy, CopyChoice choice);

struct CopyDecision {
  CopyChoice choice = CopyChoice::Keep;
  // For Export: the file chosen for the copy.
  std::string exportPath;
};

class EditCopies {
 public:
  EditCopies(FileAccess& files, UserInterface& ui);

  // At start, before anything is written into Tmp: deletes the copies that are their
  // stored file unchanged and lists the others, by entry and file name. Each listed copy
  // is kept from every clear until Apply has its decision. Nothing that the program
  // does not write as a copy is listed or touched.
  std::vector<LeftCopy> FindLeftCopies();
  // One decision for each copy of `copies`, in order; a missing decision or one the copy
  // does not allow keeps it. Saved copies go into their entry through the entry's own
  // save, one save for each entry; a saved, exported or not saved copy then leaves Tmp.
  // A copy that could not be done is kept, and one message names all of those.
  void Apply(const std::vector<LeftCopy>& copies, const std::vector<CopyDecision>& decisions);

  // Closing the window and 完全退出: removes everything in Tmp but the kept copies. A
  // link is removed as a link; what it leads to is not touched.
  void Clear();
  // Whether the copy of this stored file is one the start kept: opening the file then
  // hands it over as it is instead of writing the stored version over it.
  bool Kept(const std::string& entry, const std::string& file) const;
  // The copy is opened again and so in the entry's hands: the next clear may remove it.
  void Release(const std::string& entry, const std::string& file);
  // The saves of copies hand what they replace to the history; none keeps no versions.
  void KeepHistoryIn(SaveHistory* history) { history_ = history; }

 private:
  void FindInEntryFolder(const std::string& entry, std::vector<LeftCopy>& found);
  bool Discard(const LeftCopy& copy);
  bool Export(const LeftCopy& copy, const std::string& target);
  // The copies of one entry; those the save did not take stay kept.
  void Save(const std::string& entry, const std::vector<const LeftCopy*>& copies);

  FileAccess& files_;
  UserInterface& ui_;
  // Tmp\<entry>\<file> of the copies that no clear may delete.
  std::set<std::string> kept_;
  SaveHistory* history_ = nullptr;
};

}  // namespace folvane
