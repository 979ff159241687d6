/*
 * Checks the marker round trip over in-memory files and a scripted interface: nothing is shown
 * when there are no markers, one remembered loss leaves exactly its empty marker, the next report
 * shows its notice once and removes the marker, and a further report adds nothing. With both
 * losses remembered, the address book notice comes first whichever was recorded first.
 */
#include "app/session_end_losses.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/app_texts.h"
#include "system/codepage.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

using namespace std::string_literals;

// Each loss is told once at the next start, in its own words, and then forgotten; a
// start with nothing remembered tells nothing.
TEST(SessionEndLosses, AreToldOnceAtTheNextStart) {
  struct Case {
    SessionEndLoss loss;
    const char* mark;
    std::string text;
  };
  // The expected notices as code page 936 bytes, compared byte for byte with what the report
  // shows.
  const Case cases[] = {
      {SessionEndLoss::AddressBook, kAddressBookLossMark,
       "\xc9\xcf\xb4\xce\xd7\xa2\xcf\xfa\xbb\xf2\xb9\xd8\xbb\xfa\xca\xb1\xa3\xac\xcd\xa8\xd1\xb6\xc2\xbc\xce\xb4\xc4"
       "\xdc"
       "\xb1\xa3\xb4\xe6\xa3\xac\xb5\xb1\xca\xb1\xd2\xd1\xc8\xb7\xc8\xcf\xb5\xc4\xc1\xaa\xcf\xb5\xc8\xcb\xbf\xc9\xc4"
       "\xdc"
       "\xc3\xbb\xd3\xd0\xd0\xb4\xc8\xeb\xce\xc4\xbc\xfe\xa1\xa3"s},
      {SessionEndLoss::Notebook, kNotebookLossMark,
       "\xc9\xcf\xb4\xce\xd7\xa2\xcf\xfa\xbb\xf2\xb9\xd8\xbb\xfa\xca\xb1\xa3\xac\xbc\xc7\xca\xc2\xb1\xbe\xce\xb4\xc4"
       "\xdc"
       "\xb1\xa3\xb4\xe6\xa3\xac\xb5\xb1\xca\xb1\xb5\xc4\xb8\xfc\xb8\xc4\xbf\xc9\xc4\xdc\xc3\xbb\xd3\xd0\xd0\xb4\xc8"
       "\xeb"
       "\xce\xc4\xbc\xfe\xa1\xa3"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    MemoryFiles files;
    ScriptedUserInterface ui;
    ReportSessionEndLosses(files, ui);
    EXPECT_TRUE(ui.shown.empty());

    RememberSessionEndLoss(files, c.loss);
    // The marker is the only file, and it is empty.
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{c.mark, ""}}));
    ReportSessionEndLosses(files, ui);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, c.text);
    EXPECT_TRUE(files.files.empty());
    ReportSessionEndLosses(files, ui);
    EXPECT_EQ(ui.shown.size(), 1u);
  }
}

TEST(SessionEndLosses, BothAreToldInTheirOrder) {
  MemoryFiles files;
  ScriptedUserInterface ui;
  // Recorded in reverse, so the order shown has to come from the fixed table and not from when the
  // markers were made.
  RememberSessionEndLoss(files, SessionEndLoss::Notebook);
  RememberSessionEndLoss(files, SessionEndLoss::AddressBook);
  ReportSessionEndLosses(files, ui);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].text, Cp936(app_texts::kAddressBookLostAtSessionEnd));
  EXPECT_EQ(ui.shown[1].text, Cp936(app_texts::kNotebookLostAtSessionEnd));
}

}  // namespace
}  // namespace folvane
