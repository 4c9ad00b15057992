#pragma once
// What the writers of single-frame files share: the file is created when
// it is named and removed again unless its one frame is written, and a
// frame passes the same checks, raising the same codes, before any byte
// is written.

#include <cstdint>

#include "tessa/codec/file_writer.h"
#include "tessa/codec/write_interfaces.h"

namespace TessaCodecs {

class SingleFrameWriteFile : public Tessa::WriteImageFileInterface {
 public:
  Tessa::ImageFormatCodec* codec() const override;
  // Creates the file; false for another kind, a path that exists, or once
  // the frame is written.
  bool setFileSpecifier(const Tessa::FileSpecifier& file) override;
  const Tessa::FileSpecifier& fileSpecifier() const override { return file_; }

 protected:
  SingleFrameWriteFile(const Tessa::ImageFormatCodec* codec, const char* multipleFramesText);

  // What a frame's settings say, to be checked against the rows.
  struct FrameShape {
    int64_t width;
    int64_t height;
    bool settingsFit;
    int64_t inputRowBytes;  // the least the rows must deliver
  };
  // Raises FormatCodecException 2 (no rows or columns), 3 (rows of another
  // size), 4 (settings that do not fit), 5 (a frame already written), 3
  // (rows too narrow), 10 (no file open), checked in that order.
  void checkFrame(const FrameShape& frame, Tessa::RowIteratorInterface& rows) const;
  // Writes all bytes at `offset`; on failure removes the file and raises
  // FormatCodecException 10.
  void writeAt(int64_t offset, const void* data, int64_t count);
  // The frame is written: the file stays.
  void keepFile();

 private:
  const Tessa::ImageFormatCodec* codec_;
  const char* multipleFramesText_;
  Tessa::FileSpecifier file_;
  Tessa::ImageFileWriter out_;
  bool written_ = false;
};

}  // namespace TessaCodecs
