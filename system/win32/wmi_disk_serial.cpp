#include "system/win32/wmi_disk_serial.h"

#include <wbemidl.h>
#include <windows.h>
#include <winioctl.h>

#include <iostream>
#include <thread>
#include <vector>

#include "system/win32/com.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// One diagnostic line: the text, the failing result code in hexadecimal, a line end.
void Report(std::ostream& out, const char* text, HRESULT result) {
  out << text << std::hex << static_cast<unsigned long>(result) << std::dec << std::endl;
}

// A text property of a medium; empty when it is missing, null or not a text.
std::wstring TextProperty(IWbemClassObject& medium, const wchar_t* name) {
  VARIANT value;
  VariantInit(&value);
  std::wstring text;
  if (SUCCEEDED(medium.Get(name, 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
    text = value.bstrVal;
  }
  VariantClear(&value);
  return text;
}

std::wstring ProgramFile() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return std::wstring(path.data(), length);
    path.resize(path.size() * 2);
  }
}

}  // namespace

MediaAnswer WmiMedia::Query() {
  const MediaAnswer failed{MediaAnswer::Outcome::Failed, {}, {}};
  // Declared before every interface of the query, it is left after they are released.
  ComApartment apartment(ComThreading::MultiThreaded);
  if (!apartment.Entered()) {
    Report(out_, "Failed to initialize COM library. Error code = 0x", apartment.Result());
    return failed;
  }

  HRESULT result = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  // Security is set once per process: an earlier query that set it and then failed
  // further on must not keep every later query from succeeding.
  if (FAILED(result) && result != RPC_E_TOO_LATE) {
    Report(out_, "Failed to initialize security. Error code = 0x", result);
    return failed;
  }

  ComPtr<IWbemLocator> locator;
  result = locator.CreateInstance(CLSID_WbemLocator, IID_IWbemLocator);
  if (FAILED(result)) {
    Report(out_, "Failed to create IWbemLocator object. Err code = 0x", result);
    return failed;
  }

  ComPtr<IWbemServices> services;
  BSTR resource = SysAllocString(L"ROOT\\CIMV2");
  result = locator->ConnectServer(resource, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.out());
  SysFreeString(resource);
  if (FAILED(result)) {
    Report(out_, "Could not connect. Error code = 0x", result);
    return failed;
  }
  out_ << "Connected to ROOT\\CIMV2 WMI namespace" << std::endl;

  result = CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(result)) {
    Report(out_, "Could not set proxy blanket. Error code = 0x", result);
    return failed;
  }

  ComPtr<IEnumWbemClassObject> enumerator;
  BSTR language = SysAllocString(L"WQL");
  BSTR query = SysAllocString(L"SELECT * FROM Win32_PhysicalMedia");
  result = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                               enumerator.out());
  SysFreeString(query);
  SysFreeString(language);
  if (FAILED(result)) {
    Report(out_, "Query for physical media failed. Error code = 0x", result);
    return failed;
  }

  // Every medium counts: any disk attached now is this machine's.
  MediaAnswer answer{MediaAnswer::Outcome::Listed, {}, DiskTagOfPath(programFile_)};
  for (;;) {
    ComPtr<IWbemClassObject> medium;
    ULONG returned = 0;
    result = enumerator->Next(WBEM_INFINITE, 1, medium.out(), &returned);
    if (returned == 0 || !medium) break;
    std::wstring serial = TextProperty(*medium.get(), L"SerialNumber");
    wideOut_ << L"\tSerial Number : " << serial << std::endl;
    answer.media.push_back({Narrow(serial), Narrow(TextProperty(*medium.get(), L"Tag"))});
  }
  return answer;
}

std::string DiskTagOfPath(const std::wstring& path) {
  wchar_t mountPoint[MAX_PATH + 1];
  wchar_t volume[MAX_PATH + 1];
  if (!GetVolumePathNameW(path.c_str(), mountPoint, MAX_PATH)) return {};
  if (!GetVolumeNameForVolumeMountPointW(mountPoint, volume, MAX_PATH)) return {};
  // "\\?\Volume{...}\" names the volume's root folder; without its last backslash, the
  // volume itself, which answers the query of its extents.
  std::wstring device(volume);
  if (!device.empty() && device.back() == L'\\') device.pop_back();
  HANDLE handle =
      CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  VOLUME_DISK_EXTENTS extents{};
  DWORD returned = 0;
  BOOL asked = DeviceIoControl(handle, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, &extents, sizeof extents,
                               &returned, nullptr);
  CloseHandle(handle);
  // A volume that spans several disks does not fit the one-extent buffer and fails
  // here: no one disk holds the program, so the written stamp falls back.
  if (!asked || extents.NumberOfDiskExtents != 1) return {};
  return "\\\\.\\PHYSICALDRIVE" + std::to_string(extents.Extents[0].DiskNumber);
}

MachineKnowledge& TheMachine() {
  // Made once and never destroyed: the query thread may still run when the process
  // ends, and it must not find its knowledge gone.
  static MachineKnowledge* knowledge = [] {
    auto* media = new WmiMedia(std::cout, std::wcout, ProgramFile());
    auto* made = new MachineKnowledge(*media, kQueryAttempts);
    std::thread([made] {
      while (made->Attempt()) Sleep(kQueryPauseMilliseconds);
    }).detach();
    return made;
  }();
  return *knowledge;
}

}  // namespace folvane
