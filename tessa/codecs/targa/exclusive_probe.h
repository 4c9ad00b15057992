#pragma once
// Probes whether a new file can be made at a path: creates it exclusively
// and removes it again at once. An existing file (or dangling link)
// answers false, and nothing is left behind.

#include <string>

#include "tessa/session/string_buffer.h"
#include "zelplatform/files.h"
#include "zelplatform/runtime_files.h"

namespace TessaCodecs {

inline bool probeExclusiveCreate(const Tessa::FileSpecifier& file) {
  if (!file.isUsableLocalPath()) return false;
  const std::string path = file.path();
  int handle = zelplatform::createFileExclusive(path);
  if (handle < 0) return false;
  zelplatform::removeFile(path);
  zelplatform::closeFile(handle);
  return true;
}

}  // namespace TessaCodecs
