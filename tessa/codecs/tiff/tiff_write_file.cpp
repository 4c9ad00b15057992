/*
 * Creates one output TIFF and appends a directory per frame, treating the file and its companions
 * as a unit that is kept or removed together. A file must be set before frames can be created, and
 * frames borrow its handle. The first failed write closes and deletes everything, after which the
 * object accepts no more work.
 */
#include "tessa/codecs/tiff/tiff_write_file.h"

#include <algorithm>
#include <cstring>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/codecs/tiff/tiff_properties.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/support/checked.h"
#include "zelplatform/files.h"
#include "zelplatform/plain_files.h"

namespace Tessa {

TiffWriteFile::TiffWriteFile(TiffFormatCodec* codec) : codec_(codec) {}

// After fail() the handle is already gone, hence the early return. Otherwise a failed close, or a
// file without a single counted frame, removes the output and its companions.
TiffWriteFile::~TiffWriteFile() {
  if (!handle_) return;
  bool ok = handle_->close();
  handle_.reset();
  if (!ok || frames_ == 0) {
    zelplatform::removeFile(file_.path());
    companionsWritten_.removeAll();
  }
}

ImageFormatCodec* TiffWriteFile::codec() const { return codec_; }

bool TiffWriteFile::setFileSpecifier(const FileSpecifier& file) {
  // A specifier of another kind changes nothing; the answer tells whether a file is already open.
  if (file.kind() != FileSpecifier::kLocalPath) return handle_ != nullptr;
  if (handle_ || failed_ || !file.isUsableLocalPath()) return false;
  if (!TiffLibrary::get()) {
    error_ = "libtiff (" ZEL_TIFF_SONAME ") cannot be loaded";
    return false;
  }
  // Created once, exclusively: an existing file or a planted link is never
  // followed or truncated.
  int fd = zelplatform::createFileExclusiveForUpdate(file.path());
  if (fd < 0) return false;
  file_ = file;
  handle_ = TiffHandle::openWrite(fd, file.path());
  if (!handle_) {
    zelplatform::removeFile(file.path());
    return false;
  }
  return true;
}

WriteImageFileFrameInterface* TiffWriteFile::createFrame() {
  if (!handle_ || failed_) return nullptr;
  return new TiffWriteFileFrame(codec_, handle_.get(), file_);
}

void TiffWriteFile::fail(const std::string& why) {
  failed_ = true;
  error_ = why;
  if (handle_) {
    // The message is held by the handle, so it is fetched before the reset.
    if (!handle_->lastError().empty()) error_ += ": " + handle_->lastError();
    handle_->close();
    handle_.reset();
  }
  zelplatform::removeFile(file_.path());
  companionsWritten_.removeAll();
}

void TiffWriteFile::writeFrame(WriteImageFileFrameInterface& base, RowIteratorInterface& rows) {
  auto* frame = dynamic_cast<TiffWriteFileFrame*>(&base);
  if (!frame || !handle_ || failed_ || frame->handle() != handle_.get()) return;
  // A size mismatch is ignored rather than failed, so frames already written survive.
  if (rows.numColumns() != frame->width() || rows.numRows() != frame->height()) return;
  if (!frame->writeBasicTags()) return fail("The image layout was refused");
  if (!frame->writeRows(rows)) return fail("Writing the rows failed");
  // The directory is written after the rows because it records where libtiff placed their strips
  // or tiles.
  if (!tiff().writeDirectory(handle_->get())) return fail("Writing the directory failed");
  std::string why;
  if (!frame->writeCompanions(companionsWritten_, why)) return fail(why);
  ++frames_;
}

}  // namespace Tessa
