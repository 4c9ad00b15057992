/*
 * Finds out whether a file can be created by creating it; the removal is reached only after that
 * exclusive creation succeeded.
 */
#include "tessa/codec/file_probe.h"

#include "zelplatform/files.h"
#include "zelplatform/runtime_files.h"

namespace Tessa {

bool probeNewFile(const FileSpecifier& file) {
  if (!file.isUsableLocalPath()) return false;
  int handle = zelplatform::createFileExclusive(file.path());
  if (handle < 0) return false;
  zelplatform::closeFile(handle);
  zelplatform::removeFile(file.path());
  return true;
}

}  // namespace Tessa
