/*
 * Guards the output of writers that store exactly one frame. Naming the file creates it,
 * checkFrame then vets the frame, writeAt stores the bytes, and keepFile must come last to make
 * the file permanent. The written_ flag ties these together, barring a second frame and a new
 * file.
 */
#include "tessa/codecs/single_frame/single_frame_write_file.h"

#include "tessa/codec/read_interfaces.h"
#include "tessa/session/exceptions.h"

using namespace Tessa;

namespace TessaCodecs {

namespace {
// The codes every single-frame writer raises for these checks.
enum : int32_t {
  kInvalidIteratorSize = 2,
  kIteratorMismatch = 3,
  kParametersMismatch = 4,
  kMultipleFrames = 5,
  kWriteFailed = 10,
};

[[noreturn]] void fail(int32_t code, const char* message) { throw new FormatCodecException(code, message); }
}  // namespace

SingleFrameWriteFile::SingleFrameWriteFile(const ImageFormatCodec* codec, const char* multipleFramesText)
    : codec_(codec), multipleFramesText_(multipleFramesText) {}

ImageFormatCodec* SingleFrameWriteFile::codec() const { return const_cast<ImageFormatCodec*>(codec_); }

bool SingleFrameWriteFile::setFileSpecifier(const FileSpecifier& file) {
  if (file.kind() != FileSpecifier::kLocalPath) return false;
  file_ = file;
  // The new name is stored even when this returns false. After the frame is written, create is not
  // even tried.
  return !written_ && out_.create(file);
}

void SingleFrameWriteFile::checkFrame(const FrameShape& frame, RowIteratorInterface& rows) const {
  if (rows.numRows() < 1 || rows.numColumns() < 1) fail(kInvalidIteratorSize, "Invalid RowIterator dimensions");
  if (rows.numRows() != frame.height || rows.numColumns() != frame.width)
    fail(kIteratorMismatch, "RowIterator-Set Parameters mismatch");
  if (!frame.settingsFit) fail(kParametersMismatch, "Parameters Set mismatch");
  if (written_) fail(kMultipleFrames, multipleFramesText_);
  // Wider rows pass, as padding may follow the pixels: with 30 bytes needed, 32 are accepted and
  // 28 raise code 3.
  if (rows.rowBytes() < frame.inputRowBytes) fail(kIteratorMismatch, "RowIterator-Set Parameters mismatch");
  if (!out_.isOpen()) fail(kWriteFailed, "Write error");
}

void SingleFrameWriteFile::writeAt(int64_t offset, const void* data, int64_t count) {
  if (!out_.writeAt(offset, data, count)) {
    // Discarding comes first because fail does not return.
    out_.discard();
    fail(kWriteFailed, "Write error");
  }
}

void SingleFrameWriteFile::keepFile() {
  written_ = true;
  out_.keep();
}

}  // namespace TessaCodecs
