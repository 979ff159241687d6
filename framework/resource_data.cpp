/*
 * Copies an RCDATA resource of the running program into a string.
 */
#include "framework/resource_data.h"

#include <windows.h>

namespace folvane {

std::string ResourceData(int id) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  // The string copies SizeofResource bytes, so an empty resource and a missing one both give the
  // empty text.
  return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

}  // namespace folvane
