#include "system/win32/wmi_disk_serial.h"

#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

namespace folvane {
namespace {

// Runs the query on a thread of its own, in the apartment a caller's thread may be in.
std::string QueryOnThread(KeptDiskSerial& serial, bool singleThreadedApartment) {
  std::string text;
  std::thread thread([&] {
    if (singleThreadedApartment) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    text = serial.Get();
    if (singleThreadedApartment) CoUninitialize();
  });
  thread.join();
  return text;
}

// Wine's disk reports the serial "WINEHDISK". One test, because COM security is set once
// per process: the order of the calls is the point.
TEST(WmiDiskSerial, KeepsTheFirstSerialAcrossFailedCalls) {
  std::ostringstream out;
  std::wostringstream wideOut;
  WmiDiskSerial wmi(out, wideOut);
  KeptDiskSerial serial(wmi);

  // A thread that a file dialog put into a single-threaded apartment: the query fails
  // at its first step, there is no text yet, and the next call asks again.
  EXPECT_EQ(QueryOnThread(serial, true), "");
  EXPECT_EQ(out.str(), "Failed to initialize COM library. Error code = 0x80010106\n");
  EXPECT_EQ(wideOut.str(), L"");

  out.str("");
  EXPECT_EQ(QueryOnThread(serial, false), "WINEHDISK");
  EXPECT_EQ(out.str(), "Connected to ROOT\\CIMV2 WMI namespace\n");
  EXPECT_EQ(wideOut.str(), L"\tSerial Number : WINEHDISK\n");

  // The kept text answers from now on, also where a query would fail.
  out.str("");
  wideOut.str(L"");
  EXPECT_EQ(QueryOnThread(serial, true), "WINEHDISK");
  EXPECT_EQ(QueryOnThread(serial, false), "WINEHDISK");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(wideOut.str(), L"");
}

}  // namespace
}  // namespace folvane
