#include "system/win32/wmi_disk_serial.h"

#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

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
  std::cout << "program disk: [" << listed.programDisk << "]\n";
  for (const DiskMedium& medium : listed.media)
    std::cout << "medium [" << medium.serial << "] [" << medium.tag << "]\n";
  EXPECT_EQ(out.str(), "Connected to ROOT\\CIMV2 WMI namespace\n");
}

}  // namespace
}  // namespace folvane
