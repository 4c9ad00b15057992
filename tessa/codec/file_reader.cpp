/*
 * Holds one file handle and the length taken at opening, which bounds the later positioned reads.
 */
#include "tessa/codec/file_reader.h"

#include "tessa/support/checked.h"
#include "zelplatform/runtime_files.h"

namespace Tessa {

ImageFileReader::~ImageFileReader() { close(); }

bool ImageFileReader::open(const FileSpecifier& file) {
  // An earlier file is closed even when the new one is then refused.
  close();
  if (!file.isUsableLocalPath()) return false;
  handle_ = zelplatform::openFileForReading(file.path());
  if (handle_ < 0) return false;
  size_ = zelplatform::fileLength(handle_);
  if (size_ < 0) {
    close();
    return false;
  }
  return true;
}

void ImageFileReader::close() {
  if (handle_ >= 0) zelplatform::closeFile(handle_);
  handle_ = -1;
  size_ = 0;
}

bool ImageFileReader::readAt(int64_t offset, void* buffer, int64_t count) const {
  int64_t end = 0;
  // checkedAdd guards the sum against overflow before it is compared. With size 100, offset 90 and
  // count 10 pass, while count 11 fails.
  if (handle_ < 0 || offset < 0 || count < 0 || !checkedAdd(offset, count, end) || end > size_)
    return false;
  if (count == 0) return true;
  return zelplatform::readAt(handle_, buffer, count, offset) == zelplatform::TransferStatus::kDone;
}

}  // namespace Tessa
