/*
 * Creates a new file exclusively, takes writes at explicit offsets, and removes the file on
 * destruction unless keep() ran first, with a non-negative handle_ marking it as still owned.
 */
#include "tessa/codec/file_writer.h"

#include "zelplatform/files.h"
#include "zelplatform/runtime_files.h"

namespace Tessa {

ImageFileWriter::~ImageFileWriter() { discard(); }

bool ImageFileWriter::create(const FileSpecifier& file) {
  // A file left open by an earlier create() is removed first, not kept.
  discard();
  if (!file.isUsableLocalPath()) return false;
  int handle = zelplatform::createFileExclusive(file.path());
  if (handle < 0) return false;
  handle_ = handle;
  path_ = file.path();
  return true;
}

bool ImageFileWriter::writeAt(int64_t offset, const void* data, int64_t count) {
  if (handle_ < 0 || offset < 0 || count < 0) return false;
  if (count == 0) return true;
  return zelplatform::writeAt(handle_, data, count, offset) == zelplatform::TransferStatus::kDone;
}

void ImageFileWriter::keep() {
  if (handle_ >= 0) zelplatform::closeFile(handle_);
  // With handle_ back at -1, the destructor's discard() returns early and the file survives.
  handle_ = -1;
  path_.clear();
}

void ImageFileWriter::discard() {
  if (handle_ < 0) return;
  zelplatform::closeFile(handle_);
  handle_ = -1;
  zelplatform::removeFile(path_);
  path_.clear();
}

bool canCreateImageFile(const FileSpecifier& file) {
  ImageFileWriter probe;
  return probe.create(file);  // removed again by the destructor
}

}  // namespace Tessa
