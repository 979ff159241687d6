/*
 * Tests how the machine's owner stamps are derived and used. StampsOfMedia is checked against
 * tables of listed disks, and MachineKnowledge is driven through a scripted MediaSource to see its
 * retries, its settling and its waits across threads. WrittenStampFor, ClassifyStampedHeader and
 * StampForWriting are checked in each of the states Known, NoSerial and Pending. The Machine
 * helper builds one fixed machine per state, whose written disk is SYSTEM and whose other disk is
 * USB, so the later tables can name stamps by serial.
 */
#include "system/machine_stamps.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "system/posix/native_disk_serial.h"
#include "system/stamped_header.h"

namespace folvane {
namespace {

using State = MachineStamps::State;

// Shorthand so the tables below can name each stamp by its serial.
OwnerStamp S(const std::string& serial) { return StampOfSerial(serial); }

// The cases expect every distinct serial whose first byte is not zero to be local, in listing
// order. The written stamp is the program disk's, falling back to the first disk with a serial.
// With no usable serial the state is NoSerial, and the zero stamp is both local and written.
TEST(MachineStamps, EveryDiskWithASerialIsLocalAndTheProgramDiskIsWritten) {
  struct Case {
    const char* what;
    std::vector<DiskMedium> media;
    std::string programDisk;
    State state;
    std::vector<OwnerStamp> local;
    OwnerStamp written;
  };
  // The escaped backslashes make each name read \\.\PHYSICALDRIVEn; the third case shows the
  // program disk is matched regardless of letter case.
  const std::string d0 = "\\\\.\\PHYSICALDRIVE0";
  const std::string d1 = "\\\\.\\PHYSICALDRIVE1";
  const std::string d2 = "\\\\.\\PHYSICALDRIVE2";
  const Case cases[] = {
      {"one disk", {{"WINEHDISK", d0}}, d0, State::Known, {S("WINEHDISK")}, S("WINEHDISK")},
      {"the program on the second disk listed",
       {{"USBSTICK", d1}, {"SYSTEM", d0}},
       d0,
       State::Known,
       {S("USBSTICK"), S("SYSTEM")},
       S("SYSTEM")},
      {"the device name in another case",
       {{"A", d0}, {"B", d1}},
       "\\\\.\\physicaldrive1",
       State::Known,
       {S("A"), S("B")},
       S("B")},
      {"program disk not known: the first listed", {{"A", d0}, {"B", d1}}, "", State::Known, {S("A"), S("B")}, S("A")},
      {"program disk not listed: the first listed", {{"A", d0}, {"B", d1}}, d2, State::Known, {S("A"), S("B")}, S("A")},
      {"program disk without a serial: the first with one",
       {{"", d0}, {"CARD", d1}, {"B", d2}},
       d0,
       State::Known,
       {S("CARD"), S("B")},
       S("CARD")},
      {"two media with the same serial count once",
       {{"SAME", d0}, {"SAME", d1}},
       d1,
       State::Known,
       {S("SAME")},
       S("SAME")},
      {"blanks are part of the serial", {{"  X1  ", d0}}, d0, State::Known, {S("  X1  ")}, S("  X1  ")},
      {"a serial that begins with a zero byte is none",
       {{std::string("\0X", 2), d0}},
       d0,
       State::NoSerial,
       {kZeroStamp},
       kZeroStamp},
      {"no medium", {}, d0, State::NoSerial, {kZeroStamp}, kZeroStamp},
      {"media without serials", {{"", d0}, {"", d1}}, d0, State::NoSerial, {kZeroStamp}, kZeroStamp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MachineStamps stamps = StampsOfMedia(c.media, c.programDisk);
    EXPECT_EQ(stamps.state, c.state);
    EXPECT_EQ(stamps.local, c.local);
    EXPECT_EQ(stamps.written, c.written);
    // Checked for every case: the written stamp is always among the local ones.
    EXPECT_TRUE(stamps.IsLocal(stamps.written));
  }
}

// Gives its answers in order, then fails; counts the queries.
class ScriptedMedia final : public MediaSource {
 public:
  explicit ScriptedMedia(std::deque<MediaAnswer> answers) : answers_(std::move(answers)) {}
  // Counted on each call, including those after the script runs out, so a test can show that a
  // settled MachineKnowledge makes no further query.
  int queries = 0;

  MediaAnswer Query() override {
    ++queries;
    // A value-initialized answer; the "never answers" case expects it to count as a failed query.
    if (answers_.empty()) return {};
    MediaAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

 private:
  std::deque<MediaAnswer> answers_;
};

MediaAnswer Failed() { return {MediaAnswer::Outcome::Failed, {}, {}}; }
// An empty programDisk means the program's disk is not known, so the first disk with a serial is
// written.
MediaAnswer Listed(std::vector<DiskMedium> media, std::string programDisk = "") {
  return {MediaAnswer::Outcome::Listed, std::move(media), std::move(programDisk)};
}

// The cases expect one query per Attempt and Pending after each failure while attempts remain.
// They expect NoSerial once the attempts run out, and settling at once on any listing, even one
// without a serial.
TEST(MachineKnowledge, AFailedQueryIsAskedAgainUntilItAnswersOrTheAttemptsRunOut) {
  struct Case {
    const char* what;
    std::deque<MediaAnswer> answers;
    int attempts;
    std::vector<State> states;  // after each call of Attempt(), until it returns false
    OwnerStamp written;
  };
  const Case cases[] = {
      {"answers at once", {Listed({{"A", "d0"}, {"B", "d1"}})}, 5, {State::Known}, S("A")},
      {"answers at the third",
       {Failed(), Failed(), Listed({{"LATE", "d0"}})},
       5,
       {State::Pending, State::Pending, State::Known},
       S("LATE")},
      {"never answers", {}, 3, {State::Pending, State::Pending, State::NoSerial}, kZeroStamp},
      {"answers without a serial: settled at once",
       {Listed({{"", "d0"}}), Listed({{"LATE", "d0"}})},
       5,
       {State::NoSerial},
       kZeroStamp},
      {"answers at the last attempt",
       {Failed(), Listed({{"LAST", "d0"}})},
       2,
       {State::Pending, State::Known},
       S("LAST")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedMedia source(c.answers);
    MachineKnowledge knowledge(source, c.attempts);
    EXPECT_EQ(knowledge.Current().state, State::Pending);
    std::vector<State> states;
    bool again = true;
    // The cap of 100 keeps an Attempt that never returns false from looping forever.
    while (again && states.size() < 100) {
      again = knowledge.Attempt();
      states.push_back(knowledge.Current().state);
    }
    EXPECT_EQ(states, c.states);
    // Settled for good: no further query, the same knowledge.
    EXPECT_FALSE(knowledge.Attempt());
    // Example: "answers at the third" records three states and so three queries; the extra Attempt
    // above added none.
    EXPECT_EQ(source.queries, static_cast<int>(c.states.size()));
    EXPECT_EQ(knowledge.Current().written, c.written);
    EXPECT_EQ(knowledge.WaitForSettled(0).state, c.states.back());
  }
}

TEST(MachineKnowledge, TheWaitsEndWithTheAnswerThatComesOnAnotherThread) {
  ScriptedMedia source({Failed(), Listed({{"LATE", "d0"}})});
  MachineKnowledge knowledge(source, 5);
  // Attempt runs on its own thread until it returns false, while the main thread blocks on the
  // waits.
  std::thread query([&] {
    while (knowledge.Attempt()) {
    }
  });
  // Long enough never to end by itself here: only the answer ends it.
  MachineStamps settled = knowledge.WaitForSettled(600000);
  query.join();
  EXPECT_EQ(settled.state, State::Known);
  EXPECT_EQ(settled.written, S("LATE"));
  EXPECT_EQ(knowledge.WaitForFirstAnswer(600000).state, State::Known);
}

TEST(MachineKnowledge, AZeroStampWrittenWhilePendingStaysTheRunsOwn) {
  ScriptedMedia source({Failed(), Listed({{"LATE", "d0"}})});
  MachineKnowledge knowledge(source, 5);
  knowledge.Attempt();
  knowledge.NoteZeroStampWritten();
  EXPECT_TRUE(knowledge.Current().IsLocal(kZeroStamp));
  knowledge.Attempt();
  MachineStamps known = knowledge.Current();
  EXPECT_EQ(known.state, State::Known);
  EXPECT_TRUE(known.IsLocal(kZeroStamp));
  // The zero stamp noted while pending stays local after the serial becomes known, alongside the
  // new stamp.
  EXPECT_TRUE(known.IsLocal(S("LATE")));
  EXPECT_EQ(known.written, S("LATE"));
}

MachineStamps Machine(State state) {
  MachineStamps machine;
  // USB is listed first, but d0 is the program disk, so SYSTEM is written and both stamps are
  // local.
  if (state == State::Known) machine = StampsOfMedia({{"USB", "d1"}, {"SYSTEM", "d0"}}, "d0");
  if (state == State::NoSerial) machine = StampsOfMedia({}, "");
  // For State::Pending neither branch runs, and the default MachineStamps is what the tables below
  // treat as pending.
  return machine;
}

// The cases expect Known to write SYSTEM and NoSerial the zero stamp whatever was there before.
// Pending keeps a non-zero previous stamp, and yields nothing, meaning the write waits, for a new
// file or over a zero stamp.
TEST(MachineStamps, TheWrittenStampAndWhenAWriteMustWait) {
  struct Case {
    const char* what;
    State state;
    std::optional<OwnerStamp> previous;
    std::optional<OwnerStamp> written;  // nothing: the write waits for the query
  };
  const Case cases[] = {
      {"known, new file", State::Known, std::nullopt, S("SYSTEM")},
      {"known, over a file of the other disk", State::Known, S("USB"), S("SYSTEM")},
      {"known, over a foreign file", State::Known, S("ELSEWHERE"), S("SYSTEM")},
      {"known, over a zero stamp", State::Known, kZeroStamp, S("SYSTEM")},
      {"no serial, new file", State::NoSerial, std::nullopt, kZeroStamp},
      {"no serial, over a stamped file", State::NoSerial, S("SYSTEM"), kZeroStamp},
      {"pending, over a stamped file: it keeps its stamp", State::Pending, S("SYSTEM"), S("SYSTEM")},
      {"pending, over a foreign file: it keeps its stamp", State::Pending, S("ELSEWHERE"), S("ELSEWHERE")},
      {"pending, new file: waits", State::Pending, std::nullopt, std::nullopt},
      {"pending, over a zero stamp: waits", State::Pending, kZeroStamp, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrittenStampFor(Machine(c.state), c.previous), c.written);
  }
}

TEST(MachineStamps, HeadersAreClassifiedAgainstEveryDisk) {
  struct Case {
    const char* what;
    State state;
    OwnerStamp stamp;
    StampedHeader expected;
  };
  const Case cases[] = {
      {"the written disk", State::Known, S("SYSTEM"), StampedHeader::LocalStamp},
      {"the other disk", State::Known, S("USB"), StampedHeader::LocalStamp},
      {"zero", State::Known, kZeroStamp, StampedHeader::ZeroStamp},
      {"foreign", State::Known, S("ELSEWHERE"), StampedHeader::ForeignStamp},
      {"no serial: zero is local", State::NoSerial, kZeroStamp, StampedHeader::LocalStamp},
      {"no serial: a stamp is foreign", State::NoSerial, S("SYSTEM"), StampedHeader::ForeignStamp},
      {"pending: a stamp", State::Pending, S("SYSTEM"), StampedHeader::UnsettledStamp},
      {"pending: zero", State::Pending, kZeroStamp, StampedHeader::UnsettledStamp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string header = EncodeStampedHeader("ADR_", c.stamp);
    // Each header is checked four ways: with trailing bytes under its own magic, under another
    // magic, cut to 259 bytes, and read back with StampOfHeader.
    EXPECT_EQ(ClassifyStampedHeader(header + "rest", "ADR_", Machine(c.state)), c.expected);
    EXPECT_EQ(ClassifyStampedHeader(header, "EVE_", Machine(c.state)), StampedHeader::WrongMagic);
    EXPECT_EQ(ClassifyStampedHeader(header.substr(0, 259), "ADR_", Machine(c.state)), StampedHeader::Short);
    EXPECT_EQ(StampOfHeader(header, "ADR_"), c.stamp);
  }
  // A bare magic has no stamp to read, and a header under another magic yields none either.
  EXPECT_EQ(StampOfHeader("ADR_", "ADR_"), std::nullopt);
  EXPECT_EQ(StampOfHeader(EncodeStampedHeader("EVE_", S("X")), "ADR_"), std::nullopt);
}

// The run's own knowledge: StampForWriting as the writers use it.
TEST(MachineStamps, AWriteWhilePendingKeepsTheStampOrFallsBackToZeroAndReadsItBack) {
  SetNativeMachine(Machine(State::Pending));
  // While pending, a file that already has a non-zero stamp keeps it.
  EXPECT_EQ(StampForWriting(S("SYSTEM")), S("SYSTEM"));
  EXPECT_FALSE(ThisMachine().IsLocal(kZeroStamp));
  // Natively nothing answers during the wait: the new file is saved with the zero
  // stamp, which the run then counts as its own, also once the disks are known.
  EXPECT_EQ(StampForWriting(std::nullopt), kZeroStamp);
  // Settling the same run keeps the noted zero stamp local, so both new files and zero-stamped
  // files now get SYSTEM.
  SettleNativeMachine(Machine(State::Known));
  EXPECT_TRUE(ThisMachine().IsLocal(kZeroStamp));
  EXPECT_EQ(StampForWriting(std::nullopt), S("SYSTEM"));
  EXPECT_EQ(StampForWriting(kZeroStamp), S("SYSTEM"));
  // A fresh run does not.
  SetNativeMachine(Machine(State::Known));
  EXPECT_FALSE(ThisMachine().IsLocal(kZeroStamp));
  SetNativeDiskSerial("");
}

}  // namespace
}  // namespace folvane
