#pragma once
// One libjpeg decompression object with its own input: a file handle of
// its own or the frame's data stream. Failures raise FormatCodecException
// code 8 "Corrupt image file".

#include <memory>
#include <string>

#include "tessa/codecs/jfif/jfif_library.h"

namespace Tessa {

class DataStreamInterface;
class FileSpecifier;
class ImageFileReader;

class JfifDecoder {
 public:
  // Opens the file for this decoder alone; isOpen() is false when it
  // cannot be opened.
  JfifDecoder(const FileSpecifier& file, const JfifDecodeLimits& limits);
  // Reads the stream from its current position.
  JfifDecoder(DataStreamInterface* stream, const JfifDecodeLimits& limits);
  JfifDecoder(const JfifDecoder&) = delete;
  JfifDecoder& operator=(const JfifDecoder&) = delete;
  ~JfifDecoder();

  bool isOpen() const { return open_; }
  // Reads the markers up to the first scan.
  void readHeader();
  // Sets the output scale 1/denominator (1, 2, 4 or 8) and answers the
  // output size.
  void setScale(unsigned denominator);
  void start();
  // Decodes up to `count` scanlines; answers how many came.
  unsigned readScanlines(JSAMPARRAY rows, unsigned count);
  // Abandons the pass; never raises.
  void abort();

  jpeg_decompress_struct& info() { return state_->cinfo; }
  const jpeg_decompress_struct& info() const { return state_->cinfo; }
  // True when the data ended before the image did.
  bool reachedEnd() const { return state_->source.reachedEnd; }

 private:
  void create(const JfifDecodeLimits& limits);
  [[noreturn]] void fail();

  std::unique_ptr<ImageFileReader> file_;
  std::unique_ptr<JfifDecompressState> state_;
  bool open_ = false;
};

}  // namespace Tessa
