#include "system/win32/wmi_disk_serial.h"

#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace folvane {
namespace {

std::wstring ThisProgram() {
  wchar_t path[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return path;
}

// Runs the query on a thread of its own, in the apartment a caller's thread may be in.
MediaAnswer QueryOnThread(WmiMedia& media, bool singleThreadedApartment) {
  MediaAnswer answer;
  std::thread thread([&] {
    if (singleThreadedApartment) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    answer = media.Query();
    if (singleThreadedApartment) CoUninitialize();
  });
  thread.join();
  return answer;
}

// One test, because COM security is set once per process: the order of the calls is
// the point.
TEST(WmiMedia, ListsEveryMediumAndFailsOnlyWhereTheThreadCannotAsk) {
  std::ostringstream out;
  std::wostringstream wideOut;
  WmiMedia media(out, wideOut, ThisProgram());

  // A thread that a file dialog put into a single-threaded apartment: the query fails
  // at its first step, and may be asked again elsewhere.
  MediaAnswer refused = QueryOnThread(media, true);
  EXPECT_EQ(refused.outcome, MediaAnswer::Outcome::Failed);
  EXPECT_TRUE(refused.media.empty());
  EXPECT_EQ(out.str(), "Failed to initialize COM library. Error code = 0x80010106\n");
  EXPECT_EQ(wideOut.str(), L"");

  out.str("");
  MediaAnswer listed = QueryOnThread(media, false);
  EXPECT_EQ(listed.outcome, MediaAnswer::Outcome::Listed);
  // Wine lists one disk, with a fixed serial.
  ASSERT_EQ(listed.media.size(), 1u);
  EXPECT_EQ(listed.media[0].serial, "WINEHDISK");
  EXPECT_EQ(listed.media[0].tag, "\\\\.\\PHYSICALDRIVE0");
  EXPECT_EQ(out.str(), "Connected to ROOT\\CIMV2 WMI namespace\n");
  EXPECT_EQ(wideOut.str(), L"\tSerial Number : WINEHDISK\n");
  // The disk of the program's volume, when the volume names one (Wine's volumes report
  // no extents), is one of those listed: the written stamp can prefer it.
  if (!listed.programDisk.empty()) {
    EXPECT_EQ(listed.programDisk, listed.media[0].tag);
  }

  // Asked again after a success: the same answer.
  MediaAnswer again = QueryOnThread(media, false);
  EXPECT_EQ(again.outcome, MediaAnswer::Outcome::Listed);
  ASSERT_EQ(again.media.size(), 1u);
  EXPECT_EQ(again.media[0].serial, "WINEHDISK");

  // A query that failed is asked again, and the one that succeeds settles the run.
  MachineKnowledge knowledge(media, 3);
  bool askAgain = false;
  std::thread failing([&] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    askAgain = knowledge.Attempt();
    CoUninitialize();
  });
  failing.join();
  EXPECT_TRUE(askAgain);
  EXPECT_EQ(knowledge.Current().state, MachineStamps::State::Pending);
  std::thread succeeding([&] { askAgain = knowledge.Attempt(); });
  succeeding.join();
  EXPECT_FALSE(askAgain);
  EXPECT_EQ(knowledge.Current().state, MachineStamps::State::Known);
  EXPECT_EQ(knowledge.Current().written, StampOfSerial("WINEHDISK"));
}

// The program's own knowledge: the query thread answers, and every reader and writer
// of the run gets Wine's disk.
TEST(WmiMedia, TheRunKnowsWinesDisk) {
  MachineStamps machine = WaitForMachine(60000);
  EXPECT_EQ(machine.state, MachineStamps::State::Known);
  EXPECT_EQ(machine.written, StampOfSerial("WINEHDISK"));
  EXPECT_EQ(machine.local, std::vector<OwnerStamp>{StampOfSerial("WINEHDISK")});
  EXPECT_EQ(MachineForFiles().written, machine.written);
  EXPECT_EQ(StampForWriting(std::nullopt), machine.written);
  EXPECT_EQ(StampForWriting(StampOfSerial("ELSEWHERE")), machine.written);
}

}  // namespace
}  // namespace folvane
