#include "system/win32/wmi_disk_serial.h"

#include <wbemidl.h>
#include <windows.h>

#include <iostream>

#include "system/disk_serial.h"
#include "system/win32/com.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// One diagnostic line: the text, the failing result code in hexadecimal, a line end.
void Report(std::ostream& out, const char* text, HRESULT result) {
  out << text << std::hex << static_cast<unsigned long>(result) << std::dec << std::endl;
}

}  // namespace

DiskSerialAnswer WmiDiskSerial::Query() {
  const DiskSerialAnswer failed{DiskSerialAnswer::Outcome::Failed, {}};
  // Declared before every interface of the query, it is left after they are released.
  ComApartment apartment(ComThreading::MultiThreaded);
  if (!apartment.Entered()) {
    Report(out_, "Failed to initialize COM library. Error code = 0x", apartment.Result());
    if (apartment.InOtherModel()) return {DiskSerialAnswer::Outcome::NotNow, {}};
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

  // Only the first medium counts; on a machine with several disks, whichever the
  // service lists first is the machine's identity.
  ComPtr<IWbemClassObject> medium;
  ULONG returned = 0;
  enumerator->Next(WBEM_INFINITE, 1, medium.out(), &returned);
  if (returned == 0) return failed;

  VARIANT serial;
  VariantInit(&serial);
  DiskSerialAnswer answer = failed;
  // A missing, null or non-text serial is no answer, as on a machine without one.
  if (SUCCEEDED(medium->Get(L"SerialNumber", 0, &serial, nullptr, nullptr)) && serial.vt == VT_BSTR) {
    std::wstring_view wide = serial.bstrVal ? std::wstring_view(serial.bstrVal) : std::wstring_view();
    wideOut_ << L"\tSerial Number : " << wide << std::endl;
    answer = {DiskSerialAnswer::Outcome::Serial, Narrow(wide)};
  }
  VariantClear(&serial);
  return answer;
}

const std::string& GetDiskSerial() {
  static WmiDiskSerial wmi(std::cout, std::wcout);
  static KeptDiskSerial serial(wmi);
  return serial.Get();
}

}  // namespace folvane
