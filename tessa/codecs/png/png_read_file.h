#pragma once
// An opened PNG file or stream and its only frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/png/png_library.h"

namespace Tessa {

class CompanionFileLocator;
class CorrelationPropertySetIterator;
class DataStreamInterface;
class PngFileSource;
class PngFormatCodec;

// The decoder of one read file, shared by its frame and row iterators.
// libpng keeps one read position, so the transforms are set once and every
// iterator continues where the previous one stopped.
struct PngDecodeState {
  std::unique_ptr<PngLibrary::Decoder> decoder;
  PngLibrary::Header header;
  std::vector<uint8_t> palette;  // triples
  PngLibrary::Chunks chunks;
  bool transformsApplied = false;
  uint32_t rowsDecoded = 0;  // rows handed to iterators so far
  bool failed = false;       // after a libpng error nothing more is decoded
  int64_t sourceBytes = -1;  // the file's size; -1 for streams
  // Companion-file correlations of a local file; null on streams.
  std::unique_ptr<CorrelationPropertySetIterator> correlations;
};

class PngReadFile : public ReadImageFileInterface {
 public:
  // Reads the header of a local file; 0 frames when it cannot be opened
  // or its header is damaged. Companion files are found through the
  // locator, or beside the file without one.
  PngReadFile(const PngFormatCodec* codec, const FileSpecifier& file, CompanionFileLocator* locator);
  // Reads from a stream, which is closed when the read file is destroyed.
  PngReadFile(const PngFormatCodec* codec, DataStreamInterface* stream);
  ~PngReadFile() override;
  PngReadFile(const PngReadFile&) = delete;
  PngReadFile& operator=(const PngReadFile&) = delete;

  ImageFormatCodec* codec() const override;
  const FileSpecifier& fileSpecifier() const override { return file_; }
  int32_t numFrames() const override { return frames_; }
  ReadImageFileFrameInterface* openFrame(int32_t index) override;

 private:
  void readHeader(PngLibrary::ByteSource& source);

  const PngFormatCodec* codec_;
  FileSpecifier file_;
  int32_t frames_ = 0;
  std::unique_ptr<PngFileSource> fileSource_;
  DataStreamInterface* stream_ = nullptr;
  std::unique_ptr<PngLibrary::ByteSource> streamSource_;
  PngDecodeState state_;
};

class PngReadFileFrame0 : public ReadImageFileFrameInterface {
 public:
  // Borrows the read file's decoder state.
  explicit PngReadFileFrame0(PngDecodeState& state);

  bool supportsAccess(int32_t mode) const override;
  void getDimensions(int32_t& height, int32_t& width) const override;
  int32_t colourKind() const override { return colourKind_; }
  int32_t dataType() const override;
  int32_t bitsPerPixel() const override;
  int32_t orientation() const override { return 0; }
  int32_t paletteCount() const override;
  void getPalette(int32_t count, uint8_t* triples) const override;
  RowIteratorInterface* createRowIterator(const DataModel& model) override;
  FormatCodecPropertySetIterator* properties() const override;
  FormatCodecPropertyInterface* property(const StringBuffer& name) const override;
  FormatCodecPropertyInterface* property(int32_t type) const override;

 private:
  // The properties of the chunks, then the valid correlations.
  void collect(FormatCodecPropertySetIterator& set) const;

  PngDecodeState& state_;
  int32_t colourKind_;
};

// The colour kind a PNG header gives: 1 RGB, 2 palette, 3 gray, 4 bitonal.
int32_t pngColourKind(const PngLibrary::Header& header);

}  // namespace Tessa
