#pragma once
// Writing TIFF files: one directory per frame. A write file creates its
// file once, exclusively and private to the owner, and hands libtiff the
// descriptor; a file whose frame could not be written completely is
// deleted.

#include <memory>
#include <vector>

#include "tessa/codec/property.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/tiff/tiff_handle.h"
#include "tessa/correlation/correlation.h"

namespace Tessa {

class TiffFormatCodec;
class CorrelationPropertySetIterator;

class TiffWriteFile : public WriteImageFileInterface {
 public:
  explicit TiffWriteFile(TiffFormatCodec* codec);
  ~TiffWriteFile() override;
  // Null before a file is set or after a failed frame.
  WriteImageFileFrameInterface* createFrame() override;
  ImageFormatCodec* codec() const override;
  bool setFileSpecifier(const FileSpecifier& file) override;
  const FileSpecifier& fileSpecifier() const override { return file_; }
  // Writes one directory; the frame counts only when every row, the
  // directory and the companion files were written.
  void writeFrame(WriteImageFileFrameInterface& frame, RowIteratorInterface& rows) override;

  int32_t framesWritten() const { return frames_; }
  // True after a write failed (the file is gone then).
  bool failed() const { return failed_; }
  const std::string& lastError() const { return error_; }

 private:
  void fail(const std::string& why);

  TiffFormatCodec* codec_;
  FileSpecifier file_;
  std::unique_ptr<TiffHandle> handle_;
  int32_t frames_ = 0;
  bool failed_ = false;
  std::string error_;
  // Taken back with the file when a later frame or the close fails.
  CompanionFilesWritten companionsWritten_;
};

class TiffWriteFileFrame : public WriteImageFileFrameInterface {
 public:
  TiffWriteFileFrame(TiffFormatCodec* codec, TiffHandle* handle, const FileSpecifier& file);
  ~TiffWriteFileFrame() override;
  void setSize(int32_t height, int32_t width) override;
  void setColourKind(int32_t kind) override;
  void setBitsPerPixel(int32_t bits) override { bitsPerPixel_ = bits; }
  void setBitsUsed(int32_t bits) override { bitsUsed_ = bits; }
  void setPaletteCount(int32_t count) override { paletteCount_ = count; }
  void setPalette(const uint8_t* triples) override;
  FormatCodecPropertySetIterator* defaultProperties() const override;
  FormatCodecPropertyInterface* createProperty(const StringBuffer& name) const override;
  FormatCodecPropertyInterface* createProperty(int32_t type) const override;
  bool addProperty(const FormatCodecPropertyInterface& property) override;
  void clearProperties() override {}
  bool isReady() const override { return true; }

  int32_t height() const { return height_; }
  int32_t width() const { return width_; }
  int32_t bitsUsed() const { return bitsUsed_; }
  TiffHandle* handle() const { return handle_; }
  // The correlations added to the frame, written beside the output.
  FormatCodecPropertySetIterator& accepted() { return accepted_; }

  // Writes the basic tags once; false when libtiff refused one.
  bool writeBasicTags() const;
  // Writes the companion files of the accepted correlations beside the
  // output; false when one could not be written.
  bool writeCompanions(CompanionFilesWritten& written, std::string& error);
  // Pulls and writes every row; false at the first failure.
  bool writeRows(RowIteratorInterface& rows);

 private:
  int32_t bitsPerSampleWritten() const;
  void prepareRow(uint8_t* row) const;
  void buildDefaults(FormatCodecPropertySetIterator& set) const;
  bool writeTiles(RowIteratorInterface& rows);
  bool addCorrelation(const FormatCodecPropertyInterface& property);

  TiffFormatCodec* codec_;
  TiffHandle* handle_;
  FileSpecifier file_;
  int32_t height_ = 0, width_ = 0;
  int32_t colourKind_ = 0, bitsPerPixel_ = 0, bitsUsed_ = 0, paletteCount_ = 0;
  bool tiled_ = false;
  int32_t photometricChoice_ = -1;  // 0 min-is-white, 1 min-is-black; -1 not set
  mutable bool basicWritten_ = false;
  mutable bool basicOk_ = true;
  int32_t compressionCode_ = 0;
  FormatCodecPropertySetIterator accepted_;
  std::unique_ptr<CorrelationPropertySetIterator> companions_;
};

}  // namespace Tessa
