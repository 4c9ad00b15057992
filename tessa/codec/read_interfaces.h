#pragma once

#include "tessa/tessa_export.h"

// Reading goes file -> frame -> row iterator. The caller owns every object
// these hand out; a frame and its iterators use their read file's decoder
// state, so they are destroyed before it.

#include <cstdint>

#include "tessa/session/string_buffer.h"

namespace Tessa {

class DataBuffer;
class DataModel;
class FormatCodecPropertyInterface;
class FormatCodecPropertySetIterator;
class ImageFormatCodec;
class ReadImageFileFrameInterface;
class RowIteratorInterface;

// Frame access modes (supportsAccess).
enum FrameAccess : int32_t {
  kAccessSequentialRows = 0,  // always supported
  kAccessDirectTiles = 1,     // DirectTileReadInterface
  kAccessRowsFromAnyRow = 2,  // SubRegionRowIteratorInterface
  kAccessReserved = 3,        // answered false by every codec
};

class TESSA_EXPORT ReadImageFileInterface {
 public:
  // Releases the decoder and closes the file or stream.
  virtual ~ReadImageFileInterface();
  virtual ImageFormatCodec* codec() const = 0;
  virtual const FileSpecifier& fileSpecifier() const = 0;
  virtual bool readFileFlag() const;  // true
  virtual FileSpecifier getFileSpecifier() const;
  // 0 when the file could not be opened or read.
  virtual int32_t numFrames() const = 0;
  // A new frame, or null for an index the file does not have.
  virtual ReadImageFileFrameInterface* openFrame(int32_t index) = 0;
};

class TESSA_EXPORT ReadImageFileFrameInterface {
 public:
  virtual ~ReadImageFileFrameInterface();
  virtual bool supportsAccess(int32_t mode) const = 0;
  virtual int32_t frameSpecificValue() const;
  virtual void getDimensions(int32_t& height, int32_t& width) const = 0;
  // 1 RGB, 2 palette, 3 gray, 4 bitonal, other values for plain data.
  virtual int32_t colourKind() const = 0;
  virtual int32_t dataType() const = 0;
  // Bits used: 24 or 32 for RGB, the index width for palettes, 8 for
  // gray, 1 for bitonal.
  virtual int32_t bitsPerPixel() const = 0;
  virtual int32_t orientation() const = 0;
  virtual int32_t paletteCount() const = 0;
  // Copies up to `count` (red, green, blue) triples.
  virtual void getPalette(int32_t count, uint8_t* triples) const = 0;
  // A new iterator over the whole frame, in the layout of `model`.
  virtual RowIteratorInterface* createRowIterator(const DataModel& model) = 0;
  virtual void* frameSpecificPointer() const;
  // Every property of the frame (copies), then its valid correlations.
  virtual FormatCodecPropertySetIterator* properties() const = 0;
  // A new copy of the property with this name text, or null.
  virtual FormatCodecPropertyInterface* property(const StringBuffer& name) const = 0;
  // A new copy of the property of this type code, or null.
  virtual FormatCodecPropertyInterface* property(int32_t type) const = 0;
};

// Consumer: start(); for each of numRows() rows copyRow() then next();
// finish().
class TESSA_EXPORT RowIteratorInterface {
 public:
  virtual ~RowIteratorInterface();
  virtual int32_t rowBytes() const = 0;
  // Copies the current row to the start of the buffer's data.
  virtual void copyRow(DataBuffer& buffer) = 0;
  // Moves to the following row, decoding it when needed.
  virtual bool next() = 0;
  virtual int32_t numRows() const = 0;
  virtual int32_t numColumns() const = 0;
  // Moves to the first row and makes it ready.
  virtual void start() = 0;
  virtual void finish() = 0;
};

// A row iterator over a region; positions are clamped to the image.
class TESSA_EXPORT SubRegionRowIteratorInterface : public RowIteratorInterface {
 public:
  virtual void resetRegion() = 0;
  virtual void setFirst(int32_t row, int32_t column) = 0;
  virtual void getFirst(int32_t& row, int32_t& column) const = 0;
  virtual void setLast(int32_t row, int32_t column) = 0;
  virtual void getLast(int32_t& row, int32_t& column) const = 0;
};

// Keeps a region within an image of rows x columns, as sub-region
// iterators do; codecs can embed it.
class TESSA_EXPORT RowRegion {
 public:
  RowRegion(int32_t rows, int32_t columns);
  void reset();
  void setFirst(int32_t row, int32_t column);
  void setLast(int32_t row, int32_t column);
  int32_t firstRow() const { return firstRow_; }
  int32_t firstColumn() const { return firstColumn_; }
  int32_t lastRow() const { return lastRow_; }
  int32_t lastColumn() const { return lastColumn_; }
  int32_t numRows() const { return lastRow_ >= firstRow_ ? lastRow_ - firstRow_ + 1 : 0; }
  int32_t numColumns() const {
    return lastColumn_ >= firstColumn_ ? lastColumn_ - firstColumn_ + 1 : 0;
  }

 private:
  int32_t rows_, columns_;
  int32_t firstRow_ = 0, firstColumn_ = 0, lastRow_ = 0, lastColumn_ = 0;
};

struct Size;

class TESSA_EXPORT SubSamplingRowIteratorInterface : public SubRegionRowIteratorInterface {
 public:
  virtual void setSubSampledSize(const Size& size) = 0;
};

// A frame that can decode to reduced sizes directly.
class TESSA_EXPORT SubSamplingInterface {
 public:
  virtual ~SubSamplingInterface();
  virtual bool subSampledSizes(const Size& full, const Size& wanted, Size& direct,
                               Size& beforeScaling) const = 0;
};

// A frame whose tiles can be decoded one by one.
class TESSA_EXPORT DirectTileReadInterface {
 public:
  virtual ~DirectTileReadInterface();
  // The tile edge when tiles are square, else 0.
  virtual int32_t tileSize() const = 0;
  // Decodes one tile into `buffer`: tileSize() rows, each of the aligned
  // row size for tileSize() pixels of the frame's data model; tiles at the
  // right and bottom edges fill only their part (the rest stays zero).
  virtual bool readTile(int32_t tileRow, int32_t tileColumn, DataBuffer& buffer) = 0;
};

}  // namespace Tessa
