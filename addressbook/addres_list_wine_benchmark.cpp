// The whole keystroke in the address book's search under Wine with 10,000 contacts: the
// text change, the filter and the refill of the real list view. Prints the times; judges
// nothing.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "addressbook/addres_list_dialog.h"
#include "addressbook/address_book_file.h"
#include "resources/resource_ids.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/memory_files.h"
#include "tests/support/silent_user_interface.h"

namespace folvane {
namespace {

using Clock = std::chrono::steady_clock;

// Names of two or three GB2312 characters of the pinyin-sorted level, one in ten Latin.
std::vector<Contact> MakeContacts(std::size_t count) {
  std::mt19937 random(12);
  std::uniform_int_distribution<int> lead(0xB0, 0xD7), trail(0xA1, 0xFE), length(2, 3), latin(0, 9);
  std::vector<Contact> contacts;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    if (latin(random) == 0) {
      name = "Zhang" + std::to_string(i);
    } else {
      for (int c = length(random); c > 0; --c) {
        name += static_cast<char>(lead(random));
        name += static_cast<char>(trail(random));
      }
    }
    contacts.push_back(NewContact(name));
  }
  return contacts;
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

void Measure(HWND dialog, const char* query, int repeats) {
  std::vector<double> times;
  std::size_t rows = 0;
  for (int i = 0; i < repeats; ++i) {
    // Every keystroke starts from the full list, as after a cleared search.
    SetDlgItemTextW(dialog, IDE_CONTACT_SEARCH, L"");
    Clock::time_point start = Clock::now();
    SetDlgItemTextW(dialog, IDE_CONTACT_SEARCH, Widen(query).c_str());
    times.push_back(Milliseconds(Clock::now() - start));
    rows = static_cast<std::size_t>(SendDlgItemMessageW(dialog, IDL_CONTACTS, LVM_GETITEMCOUNT, 0, 0));
  }
  std::sort(times.begin(), times.end());
  std::printf("keystroke %-8s rows %6zu   median %8.2f ms   min %8.2f ms   max %8.2f ms\n",
              (std::string("\"") + query + "\"").c_str(), rows, times[times.size() / 2], times.front(), times.back());
}

}  // namespace
}  // namespace folvane

int main() {
  using namespace folvane;
  constexpr std::size_t kContacts = 10000;
  MemoryFiles files;
  files.files[kAddressBookFile] = EncodeAddressBook(MakeContacts(kContacts), MakeOwnerStamp());
  SilentUserInterface ui;
  DialogScript script;
  Clock::time_point opening = Clock::now();
  script.Then([&](HWND dialog) {
    std::printf("%zu contacts; opening (load and %d rows) %.1f ms, including the script's delay\n", kContacts,
                static_cast<int>(SendDlgItemMessageW(dialog, IDL_CONTACTS, LVM_GETITEMCOUNT, 0, 0)),
                Milliseconds(Clock::now() - opening));
    for (const char* query : {"z", "zs", "zsx", "Zhang1", "q"}) Measure(dialog, query, 15);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  AddresList dialog(files, ui);
  dialog.Run(nullptr);
  return 0;
}
