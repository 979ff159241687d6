/*
 * Tests the events file codec and EventsStore against in-memory files, a scripted user interface
 * and a fake clock. The file is "EVE_", a 256-byte owner stamp, a 4-byte reserved word, a 4-byte
 * record count and then the records, all little-endian. A load either reads the file, moves a
 * damaged one aside at once, or refuses one with another owner's stamp. A refused file stays in
 * place until the first save with events renames it to the name announced at start-up. A file that
 * cannot be read now is left alone. A save writes a ".new" file and then replaces the notebook.
 * The tests check that failed saves are reported once until a save succeeds.
 */
#include "notebook/events_file.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "notebook/notebook_texts.h"
#include "system/byte_codec.h"
#include "system/codepage.h"
#include "system/posix/native_disk_serial.h"
#include "tests/support/fake_clock.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/test_machines.h"

namespace folvane {
namespace {

using namespace std::literals;
using Verdict = DecodedEvents::Verdict;

// Returns the stamp as raw bytes so hand-built files can splice it in. The golden empty file shows
// the layout: the serial, then zero padding up to 256 bytes.
std::string Stamp(std::string_view serial) {
  OwnerStamp stamp = StampOfSerial(serial);
  return std::string(stamp.begin(), stamp.end());
}

// The count is taken signed and written as its unsigned bit pattern, so -1 goes into the file as
// 0xFFFFFFFF for the negative-count case.
std::string Header(std::string_view stamp, std::uint32_t reserved, std::int32_t count) {
  std::string out = "EVE_"s + std::string(stamp);
  AppendLittleEndian(out, reserved, 4);
  AppendLittleEndian(out, static_cast<std::uint32_t>(count), 4);
  return out;
}

// The 37 bytes of an event named "记事" with no content, 2024-03-05 08:07 to
// 2024-03-06 09:00, the whole period, one minute, remind on.
const std::string kRecord =
    "\x04\x00\xBC\xC7\xCA\xC2"  // name: 4 bytes
    "\x00\x00"                  // content: none
    "\xE8\x07\x03\x00\x05\x00\x08\x00\x07\x00"
    "\xE8\x07\x03\x00\x06\x00\x09\x00\x00\x00"
    "\x01\x00\x00\x00"  // repeat mode 1
    "\x60\xEA\x00\x00"  // 60000 ms
    "\x01"s;

// Setting the native serial makes the store's own stamp equal StampOfSerial("LOCAL-DISK"). The
// destructor resets it so later tests start without it.
class EventsFileTest : public testing::Test {
 protected:
  EventsFileTest() { SetNativeDiskSerial("LOCAL-DISK"); }
  ~EventsFileTest() override { SetNativeDiskSerial(""); }

  // Uses the same times, repeat mode and interval as kRecord, so Event(Cp936("记事")) encodes to
  // exactly those 37 bytes.
  std::unique_ptr<NoteEvent> Event(std::string name) {
    auto event = std::make_unique<NoteEvent>();
    AssignEvent(*event, std::move(name), "", {2024, 3, 5, 8, 7}, {2024, 3, 6, 9, 0}, kWholePeriod, 60000, 0, clock_);
    return event;
  }

  // Tells a missing file (nullopt) apart from an empty one, which the damaged and refused cases
  // depend on.
  std::optional<std::string> Stored(const std::string& path) {
    auto found = files_.files.find(path);
    if (found == files_.files.end()) return std::nullopt;
    return found->second;
  }

  MemoryFiles files_;
  ScriptedUserInterface ui_;
  FakeClock clock_;
  // store_ holds the three members declared above it; members are built in declaration order, so
  // they exist before it.
  EventsStore store_{files_, ui_, clock_};
  EventList events_;
  const std::string local_ = Stamp("LOCAL-DISK");
};

TEST_F(EventsFileTest, AnEmptyNotebookIs268Bytes) {
  store_.SaveEvents(events_);
  // 4 bytes of magic, 10 of serial and 246 of padding make the 256-byte stamp, plus 8 zero bytes
  // for the reserved word and the count, giving 268.
  std::string golden = "EVE_"s + "LOCAL-DISK"s + std::string(246, '\0') + std::string(8, '\0');
  ASSERT_EQ(golden.size(), 268u);
  EXPECT_EQ(Stored(kEventsFile), golden);
  // The temporary ".new" file that a save writes must be gone once the replace has happened.
  EXPECT_FALSE(Stored(kEventsFile + ".new"s));

  store_.LoadEvents(events_);
  EXPECT_EQ(events_.Count(), 0u);
  store_.SaveEvents(events_);
  EXPECT_EQ(Stored(kEventsFile), golden);
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(EventsFileTest, ARecordOfTwoCharactersAndNoContentIs37Bytes) {
  ASSERT_EQ(kRecord.size(), 37u);
  events_.Append(Event(Cp936("记事")));
  // A header with count 1 followed by the single 37-byte record.
  EXPECT_EQ(EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events_), Header(local_, 0, 1) + kRecord);
}

TEST_F(EventsFileTest, LoadsEveryFieldAndWritesTheFileBackAsItWas) {
  // A second record with a one-byte name, six bytes of CRLF content, weekday mode, the largest
  // interval and remind off; the checks below pin each of these values.
  std::string second =
      "\x01\x00"
      "B"
      "\x06\x00"
      "x\r\ny\r\n"
      "\xD0\x07\x01\x00\x02\x00\x03\x00\x04\x00"
      "\x33\x08\x0C\x00\x1F\x00\x17\x00\x3B\x00"
      "\x02\x00\x00\x00"
      "\xFF\xFF\xFF\xFF"
      "\x00"s;
  const std::string file = Header(local_, 0xDEADBEEF, 2) + kRecord + second;
  files_.files[kEventsFile] = file;
  clock_.now = LocalTime{2024, 3, 5, 8, 7, 9};
  // This event must disappear: a load replaces the list rather than adding to it.
  events_.Append(Event("dropped on load"));

  store_.LoadEvents(events_);
  EXPECT_TRUE(ui_.shown.empty());
  ASSERT_EQ(events_.Count(), 2u);
  EXPECT_EQ(events_.reservedWord, 0xDEADBEEFu);
  const NoteEvent& first = events_.At(0);
  EXPECT_EQ(first.name, Cp936("记事"));
  EXPECT_EQ(first.content, "");
  EXPECT_EQ(MinuteKey(first.start), 202403050807u);
  EXPECT_EQ(MinuteKey(first.end), 202403060900u);
  EXPECT_EQ(first.repeatMode, kWholePeriod);
  EXPECT_EQ(first.interval, 60000u);
  EXPECT_TRUE(first.remind);
  const NoteEvent& other = events_.At(1);
  EXPECT_EQ(other.name, "B");
  EXPECT_EQ(other.content, "x\r\ny\r\n");
  EXPECT_EQ(MinuteKey(other.start), 200001020304u);
  EXPECT_EQ(MinuteKey(other.end), 209912312359u);
  EXPECT_EQ(other.repeatMode, kWeekdays);
  EXPECT_EQ(other.interval, 0xFFFFFFFFu);
  EXPECT_FALSE(other.remind);
  // Ids are the load time plus the position; reminders have not been counted yet.
  EXPECT_EQ(first.id, static_cast<std::uint32_t>(20240305080709ull));
  EXPECT_EQ(other.id, first.id + 1);
  EXPECT_FALSE(first.lastReminder);
  EXPECT_FALSE(other.lastReminder);

  store_.SaveEvents(events_);
  // Byte-for-byte equality shows that the reserved word, the CRLFs and the odd interval all
  // survive a load and save.
  EXPECT_EQ(Stored(kEventsFile), file);
}

// In every damaged case, one message is shown, and the whole records before the damage stay
// loaded. The file is copied unchanged to ".damaged", and a later save writes a fresh notebook
// without touching that copy or showing more messages.
TEST_F(EventsFileTest, DamagedFilesAreMovedAsideWhenRead) {
  const std::string damaged = Cp936(notebook_texts::kDamaged);
  const std::string aside = kEventsFile + ".damaged"s;
  struct Case {
    const char* what;
    std::string file;
    std::size_t loaded;
  };
  // A stamp of 100 bytes is short of 256; "no count" stops after the reserved word. A name length
  // of 0xFFFF runs past the 3 bytes that follow it, and a count of 0x7FFFFFFF is met by only one
  // record.
  const std::vector<Case> cases = {
      {"wrong magic", "EVX_"s + local_ + std::string(8, '\0'), 0},
      {"an empty file", "", 0},
      {"the magic alone", "EVE_", 0},
      {"a stamp cut short", "EVE_"s + local_.substr(0, 100), 0},
      {"no count", "EVE_"s + local_ + "\0\0\0\0"s, 0},
      {"a record cut short", Header(local_, 0, 2) + kRecord + kRecord.substr(0, 30), 1},
      {"a count beyond the records", Header(local_, 0, 0x7FFFFFFF) + kRecord, 1},
      {"a name longer than the file", Header(local_, 0, 1) + "\xFF\xFF"s + "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_.files.clear();
    files_.files[kEventsFile] = c.file;
    ui_.shown.clear();
    // A fresh store for each case, so the damaged-copy name from one case cannot carry over to the
    // next.
    EventsStore store(files_, ui_, clock_);
    EventList events;
    store.LoadEvents(events);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, damaged);
    EXPECT_EQ(events.Count(), c.loaded);
    EXPECT_EQ(store.DamagedCopy(), aside);
    EXPECT_EQ(Stored(aside), c.file);

    events.Append(Event("new"));
    store.SaveEvents(events);
    EXPECT_EQ(Stored(aside), c.file);
    EXPECT_EQ(Stored(kEventsFile), EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events));
    EXPECT_EQ(ui_.shown.size(), 1u);
  }
}

// Another machine's notebook, or one that cannot be read, holds events that this one
// does not show: it stays in place while nothing is saved, and moves aside whole, under
// the name the start-up message gave, when the first events are saved.
TEST_F(EventsFileTest, ARefusedFileIsKeptAsideWhenTheFirstEventsAreSaved) {
  const std::string refused = kEventsFile + ".refused"s;
  const std::string keptAs = "\r\n"s + Cp936("更改将存入新的记事本，原文件将改名保留为：") + "\r\n" + refused;
  // Byte 200 lies in the zero padding after "LOCAL-DISK". The serial still matches, but the stamp
  // differs as a whole and is refused like a foreign one.
  std::string stampWithTail = local_;
  stampWithTail[200] = 'x';
  const std::string readable = Header(local_, 7, 1) + kRecord;
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string>* failing;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"another machine's stamp", Header(Stamp("OTHER-DISK"), 0, 1) + kRecord, nullptr,
       Cp936(notebook_texts::kForeignOwner) + keptAs},
      {"the stamp of an exported entry", Header(std::string(256, '\0'), 0, 1) + kRecord, nullptr,
       Cp936(notebook_texts::kForeignOwner) + keptAs},
      {"a byte after the serial's end", Header(stampWithTail, 0, 1) + kRecord, nullptr,
       Cp936(notebook_texts::kForeignOwner) + keptAs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_.files.clear();
    files_.failOpen.clear();
    files_.failRead.clear();
    files_.files[kEventsFile] = c.file;
    if (c.failing) c.failing->push_back(kEventsFile);
    ui_.shown.clear();
    EventsStore store(files_, ui_, clock_);
    EventList events;
    store.LoadEvents(events);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, c.message);
    EXPECT_EQ(events.Count(), 0u);
    EXPECT_EQ(store.RefusedCopy(), refused);

    // No events: nothing is written and the file stays where it was.
    store.SaveEvents(events);
    // The map must hold exactly the one original file: no ".refused" copy and no ".new" file.
    EXPECT_EQ(files_.files, (std::map<std::string, std::string>{{kEventsFile, c.file}}));

    events.Append(Event("new"));
    store.SaveEvents(events);
    EXPECT_EQ(Stored(refused), c.file);
    EXPECT_EQ(Stored(kEventsFile), EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events));

    // Later saves replace the new notebook and leave the kept file alone.
    events.Append(Event("another"));
    store.SaveEvents(events);
    EXPECT_EQ(Stored(refused), c.file);
    EXPECT_EQ(Stored(kEventsFile), EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events));
    // Exactly two files remain, the new notebook and the single kept copy; repeated saves make no
    // further copies.
    EXPECT_EQ(files_.files.size(), 2u);
    EXPECT_EQ(ui_.shown.size(), 1u);
  }
}

// Which stamps the notebook takes on a machine of two disks, while the disks are not
// known yet and on one without a serial, and which stamp the save after it writes.
// While the disks are not known nothing is refused or moved aside, and the file keeps
// its stamp.
TEST_F(EventsFileTest, TheStampsItTakesAndTheStampTheSaveWrites) {
  const OwnerStamp local = StampOfSerial("LOCAL-DISK");
  const OwnerStamp card = StampOfSerial("USB-CARD");
  const OwnerStamp other = StampOfSerial("OTHER-DISK");
  struct Case {
    const char* what;
    MachineStamps machine;
    OwnerStamp stamp;
    bool refused;
    OwnerStamp saved;
  };
  // Each case gives the file's stamp, whether the load refuses it, and the stamp the save writes.
  // With two known disks, both disks' stamps load and the save restamps to the program's disk.
  // While the disks are pending, every stamp loads and is kept. Without a serial, only the zero
  // stamp loads and the save writes the zero stamp.
  const Case cases[] = {
      {"the program's disk", TwoDiskMachine(), local, false, local},
      {"the other disk", TwoDiskMachine(), card, false, local},
      {"the zero stamp", TwoDiskMachine(), kZeroStamp, true, local},
      {"another machine", TwoDiskMachine(), other, true, local},
      {"not known yet: this disk's", PendingMachine(), local, false, local},
      {"not known yet: the other disk's", PendingMachine(), card, false, card},
      {"not known yet: another machine's", PendingMachine(), other, false, other},
      {"no serial: the zero stamp", NoSerialMachine(), kZeroStamp, false, kZeroStamp},
      {"no serial: a disk's", NoSerialMachine(), local, true, kZeroStamp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets its own machine before building the store, so the store sees that machine's
    // stamps when it loads.
    SetNativeMachine(c.machine);
    files_.files.clear();
    ui_.shown.clear();
    const std::string file = Header(std::string(c.stamp.begin(), c.stamp.end()), 0, 1) + kRecord;
    files_.files[kEventsFile] = file;
    EventsStore store(files_, ui_, clock_);
    EventList events;
    store.LoadEvents(events);
    EXPECT_EQ(events.Count(), c.refused ? 0u : 1u);
    EXPECT_EQ(ui_.shown.size(), c.refused ? 1u : 0u);

    events.Append(Event("new"));
    store.SaveEvents(events);
    EXPECT_EQ(Stored(kEventsFile), EncodeEventsFile(c.saved, events));
    EXPECT_EQ(Stored(kEventsFile + ".refused"s), c.refused ? std::optional<std::string>(file) : std::nullopt);
  }
}

TEST_F(EventsFileTest, ARefusedFileTakesTheNameItWasAnnouncedUnder) {
  const std::string file = Header(Stamp("OTHER-DISK"), 0, 1) + kRecord;
  files_.files[kEventsFile] = file;
  // Name 1 is taken, so the load announces ".refused2".
  files_.files[RefusedEventsName(1)] = "older";
  store_.LoadEvents(events_);
  EXPECT_EQ(store_.RefusedCopy(), kEventsFile + ".refused2"s);
  ASSERT_EQ(ui_.shown.size(), 1u);
  // The message ends with the announced name.
  EXPECT_EQ(ui_.shown[0].text.substr(ui_.shown[0].text.size() - store_.RefusedCopy().size()), store_.RefusedCopy());

  // The first name came free meanwhile: the announced one is still taken.
  files_.files.erase(RefusedEventsName(1));
  events_.Append(Event("new"));
  store_.SaveEvents(events_);
  // The save keeps the announced name even though name 1 came free; the user was told name 2.
  EXPECT_FALSE(Stored(RefusedEventsName(1)));
  EXPECT_EQ(Stored(RefusedEventsName(2)), file);

  // Another file took the announced name meanwhile: the first free one is taken instead.
  files_.files.clear();
  files_.files[kEventsFile] = file;
  // A new store re-announces name 1, since it is free at load time.
  EventsStore store(files_, ui_, clock_);
  EventList events;
  store.LoadEvents(events);
  ASSERT_EQ(store.RefusedCopy(), RefusedEventsName(1));
  files_.files[RefusedEventsName(1)] = "taken";
  events.Append(Event("new"));
  store.SaveEvents(events);
  // When the announced name is taken by save time, the store picks the first free name and updates
  // RefusedCopy to match.
  EXPECT_EQ(store.RefusedCopy(), RefusedEventsName(2));
  EXPECT_EQ(Stored(RefusedEventsName(1)), "taken");
  EXPECT_EQ(Stored(RefusedEventsName(2)), file);
  EXPECT_EQ(Stored(kEventsFile), EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events));
}

// When the refused file cannot be moved aside, or the new file cannot be written after
// it was, the user is told once and no byte of the refused file is lost.
TEST_F(EventsFileTest, ARefusedFileIsNeverLostWhenASaveFails) {
  const std::string file = Header(Stamp("OTHER-DISK"), 0, 1) + kRecord;
  files_.files[kEventsFile] = file;
  // Every name that can keep a refused file is taken.
  for (int attempt = 1; attempt <= kKeptEventsNames; ++attempt) files_.files[RefusedEventsName(attempt)] = "x";
  store_.LoadEvents(events_);
  ASSERT_EQ(ui_.shown.size(), 1u);
  // No name is free, so the message leaves out the "kept as" part.
  EXPECT_EQ(ui_.shown[0].text, Cp936(notebook_texts::kForeignOwner));
  events_.Append(Event("new"));
  store_.SaveEvents(events_);
  store_.SaveEvents(events_);
  // Both saves fail and leave the refused file in place. Only the first failure is reported.
  EXPECT_EQ(Stored(kEventsFile), file);
  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_TRUE(ui_.shown[1].fileError);
  EXPECT_EQ(ui_.shown[1].text.rfind(Cp936(notebook_texts::kCannotSave), 0), 0u);

  // A name came free: the file moves there, but the new notebook cannot be written yet.
  files_.files.erase(RefusedEventsName(3));
  files_.failCreate.push_back(kEventsFile + ".new"s);
  // The rename to name 3 succeeds, but creating ".new" fails, so no notebook exists until the next
  // save. This failure is not reported again, since no save has worked since the last report.
  store_.SaveEvents(events_);
  EXPECT_EQ(Stored(RefusedEventsName(3)), file);
  EXPECT_FALSE(Stored(kEventsFile));
  files_.failCreate.clear();
  store_.SaveEvents(events_);
  EXPECT_EQ(Stored(RefusedEventsName(3)), file);
  EXPECT_EQ(Stored(kEventsFile), EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events_));
  EXPECT_EQ(ui_.shown.size(), 2u);
}

// Pins the exact code page 936 bytes of two messages, so any change to the source text or the
// converter shows up here.
TEST_F(EventsFileTest, TheRefusalMessageInCodePage936) {
  EXPECT_EQ(Cp936(notebook_texts::kRefusedKeptAs),
            "\xB8\xFC\xB8\xC4\xBD\xAB\xB4\xE6\xC8\xEB\xD0\xC2\xB5\xC4\xBC\xC7\xCA\xC2\xB1\xBE\xA3\xAC"
            "\xD4\xAD\xCE\xC4\xBC\xFE\xBD\xAB\xB8\xC4\xC3\xFB\xB1\xA3\xC1\xF4\xCE\xAA\xA3\xBA"s);
  EXPECT_EQ(Cp936(notebook_texts::kCannotReadNow),
            "\xbc\xc7\xca\xc2\xb1\xbe\xca\xfd\xbe\xdd\xcf\xd6\xd4\xda\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1\xa3\xac\xce\xc4"
            "\xbc\xfe\xbf\xc9\xc4\xdc\xd5\xfd\xb1\xbb\xc6\xe4\xcb\xfb\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3\xa1\xa3\xce\xc4"
            "\xbc\xfe\xb1\xa3\xb3\xd6\xd4\xad\xd1\xf9\xa3\xac\xb4\xf2\xbf\xaa\xbc\xc7\xca\xc2\xb1\xbe\xca\xb1\xbd\xab"
            "\xd4\xd9\xb4\xce\xb6\xc1\xc8\xa1\xa1\xa3"s);
}

// A file that is there but cannot be opened or read now (another program holds it) is
// neither refused nor damaged: it is not replaced, by an empty notebook or by new
// events, nor moved aside, by any save, silent or not; a later load reads it whole.
TEST_F(EventsFileTest, AFileThatCannotBeReadNowIsLeftAsItIsUntilALoadReadsIt) {
  const std::string readable = Header(local_, 7, 1) + kRecord;
  for (std::vector<std::string>* failing : {&files_.failOpen, &files_.failRead}) {
    SCOPED_TRACE(failing == &files_.failOpen ? "open" : "read");
    // A fresh MemoryFiles for each round clears all failure lists and files left over from the
    // other round.
    files_ = MemoryFiles();
    files_.files[kEventsFile] = readable;
    failing->push_back(kEventsFile);
    ui_.shown.clear();
    EventsStore store(files_, ui_, clock_);
    EventList events;
    store.LoadEvents(events);
    EXPECT_TRUE(store.Unavailable());
    EXPECT_EQ(events.Count(), 0u);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, Cp936(notebook_texts::kCannotReadNow) + "\r\n" + kEventsFile + "\r\nerror 5");
    EXPECT_TRUE(store.RefusedCopy().empty());

    // Three saves follow: an empty plain one, a plain one with an event, and a silent one. The map
    // check shows that none of them writes, renames or creates a file.
    store.SaveEvents(events);
    events.Append(Event("new"));
    store.SaveEvents(events);
    EXPECT_TRUE(store.SaveEventsSilently(events));
    EXPECT_EQ(files_.files, (std::map<std::string, std::string>{{kEventsFile, readable}}));
    EXPECT_EQ(ui_.shown.size(), 1u);

    failing->clear();
    // The same store reads the file once it can be opened, clears Unavailable and loads its one
    // record without another message.
    store.LoadEvents(events);
    EXPECT_FALSE(store.Unavailable());
    ASSERT_EQ(events.Count(), 1u);
    EXPECT_EQ(events.At(0).name, Cp936("记事"));
    EXPECT_EQ(ui_.shown.size(), 1u);
  }
}

// The session end's save says whether the events reached the file, and tells nothing.
TEST_F(EventsFileTest, TheSilentSaveSaysWhetherItWrote) {
  store_.LoadEvents(events_);
  events_.Append(Event("new"));
  // The replace step fails, so the silent save returns false and leaves no notebook. Neither
  // attempt shows a message.
  files_.failReplace.push_back(kEventsFile);
  EXPECT_FALSE(store_.SaveEventsSilently(events_));
  EXPECT_FALSE(Stored(kEventsFile));
  files_.failReplace.clear();
  EXPECT_TRUE(store_.SaveEventsSilently(events_));
  EXPECT_EQ(Stored(kEventsFile), EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events_));
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(EventsFileTest, ReadsWhatTheCountSaysAndTextsEndAtAZeroByte) {
  // A name of length 3 holding "a\0b", empty content, and then kRecord from offset 8. Offset 8
  // skips kRecord's 2-byte name length, 4-byte name and 2-byte content length, so the times, mode,
  // interval and flag follow.
  std::string zeroInName =
      "\x03\x00"
      "a\0b"
      "\x00\x00"s +
      kRecord.substr(8);
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> names;
  };
  // All three cases read as Readable. A count of -1 yields no records, bytes after the records are
  // ignored, and the name stops at the zero byte.
  const std::vector<Case> cases = {
      {"a negative count", Header(local_, 0, -1) + kRecord, {}},
      {"bytes after the records", Header(local_, 0, 1) + kRecord + "tail", {Cp936("记事")}},
      {"a zero byte inside a name", Header(local_, 0, 1) + zeroInName, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedEvents decoded = DecodeEventsFile(c.file, StampOfSerial("LOCAL-DISK"), clock_);
    EXPECT_EQ(decoded.verdict, Verdict::Readable);
    ASSERT_EQ(decoded.events.size(), c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(decoded.events[i]->name, c.names[i]);
  }
}

TEST_F(EventsFileTest, ADamagedFileTakesTheFirstFreeNameAside) {
  files_.files[kEventsFile] = "junk";
  files_.files[kEventsFile + ".damaged"s] = "older";
  store_.LoadEvents(events_);
  // ".damaged" is taken, so the copy goes to ".damaged2" and the older file is left as it was.
  EXPECT_EQ(store_.DamagedCopy(), kEventsFile + ".damaged2"s);
  EXPECT_EQ(Stored(kEventsFile + ".damaged"s), "older");
  EXPECT_EQ(Stored(kEventsFile + ".damaged2"s), "junk");
  // Moving a damaged file aside does not block later saves.
  EXPECT_TRUE(store_.SavesAllowed());
}

TEST_F(EventsFileTest, NoFileStartsAnEmptyNotebookSilently) {
  events_.reservedWord = 5;
  // With no file present, the load yields an empty list, shows no message and still allows saves.
  store_.LoadEvents(events_);
  EXPECT_EQ(events_.Count(), 0u);
  EXPECT_TRUE(ui_.shown.empty());
  EXPECT_TRUE(store_.SavesAllowed());
}

TEST_F(EventsFileTest, AFailedSaveKeepsTheOldFileAndIsReportedOnce) {
  const std::string old = Header(local_, 0, 1) + kRecord;
  files_.files[kEventsFile] = old;
  store_.LoadEvents(events_);
  events_.Append(Event("new"));
  const std::string newFile = kEventsFile + ".new"s;

  // Each round makes a different step fail: creating or writing ".new", or replacing the notebook
  // itself.
  for (auto fail : {&MemoryFiles::failCreate, &MemoryFiles::failWrite, &MemoryFiles::failReplace}) {
    files_.failCreate.clear();
    files_.failWrite.clear();
    files_.failReplace.clear();
    (files_.*fail).push_back(fail == &MemoryFiles::failReplace ? std::string(kEventsFile) : newFile);
    ui_.shown.clear();
    store_.SaveEvents(events_);
    store_.SaveEvents(events_);
    EXPECT_EQ(Stored(kEventsFile), old);
    // A failed save leaves neither a half-written ".new" nor a changed notebook.
    EXPECT_FALSE(Stored(newFile));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_TRUE(ui_.shown[0].fileError);
    EXPECT_EQ(ui_.shown[0].text.rfind(Cp936(notebook_texts::kCannotSave), 0), 0u);

    // Once a save has worked, the next failure is reported again.
    files_.failCreate.clear();
    files_.failWrite.clear();
    files_.failReplace.clear();
    store_.SaveEvents(events_);
    EXPECT_EQ(Stored(kEventsFile), EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events_));
    // Restores the old contents so that the next round starts from the same file.
    files_.files[kEventsFile] = old;
  }
}

}  // namespace
}  // namespace folvane
