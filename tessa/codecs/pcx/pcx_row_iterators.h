#pragma once
// Row iterators of the PCX codec. Each opens the file for itself and
// decodes the run-length coded scan lines in order; a run may carry over
// from one scan line (or plane) into the next.

#include <cstdint>
#include <memory>
#include <vector>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/pcx/pcx_header.h"

class PcxRowIteratorUC : public Tessa::RowIteratorInterface {
 public:
  int32_t rowBytes() const override;
  void copyRow(Tessa::DataBuffer& buffer) override;
  bool next() override;
  int32_t numRows() const override { return height_; }
  int32_t numColumns() const override { return width_; }
  void start() override;
  void finish() override;
  // Rows the coded data ends before are recorded in `damage`.
  void reportDamageTo(std::shared_ptr<Tessa::DecodeDamage> damage) { damage_ = std::move(damage); }

 protected:
  PcxRowIteratorUC(const Tessa::FileSpecifier& file, const PcxHeader& header);
  virtual int64_t deliveredBytes() const = 0;
  // Turns the decoded scan lines of one row (planes one after another,
  // bytesPerLine() each) into the delivered row.
  virtual void convert(const uint8_t* lines, uint8_t* out) const = 0;
  int64_t bytesPerLine() const { return bytesPerLine_; }
  int32_t width() const { return width_; }

 private:
  void decodeRow();
  // The next coded byte, or -1 at the end of the file.
  int nextByte();

  Tessa::ImageFileReader file_;
  int32_t height_, width_;
  int64_t bytesPerLine_;
  int32_t planes_;
  int32_t currentRow_ = 0;
  // The run carried over from the previous scan line.
  int32_t runCount_ = 0;
  uint8_t runValue_ = 0;
  // Past the end of the coded data every row is zero; once one has been
  // made the rest need no work.
  bool ended_ = false;
  bool zeroRowMade_ = false;
  // Coded bytes read ahead from the file.
  std::vector<uint8_t> coded_;
  size_t codedAt_ = 0;
  int64_t fileAt_ = kPcxHeaderBytes;
  std::vector<uint8_t> lines_;
  std::vector<uint8_t> row_;
  std::shared_ptr<Tessa::DecodeDamage> damage_;
};

// One plane of 1 bit: the file's set bits are white, so every byte is
// inverted into the bitonal convention (set bits dark).
class PcxRowIterator_1_1 : public PcxRowIteratorUC {
 public:
  PcxRowIterator_1_1(const Tessa::FileSpecifier& file, const PcxHeader& header);

 protected:
  int64_t deliveredBytes() const override;
  void convert(const uint8_t* lines, uint8_t* out) const override;
};

// 16 colours, as one plane of 4 bits or four planes of 1 bit (plane 0
// the lowest bit), expanded to one byte a pixel: the gray level for gray
// rows, the index for palettes.
class PcxRowIterator_4_8 : public PcxRowIteratorUC {
 public:
  PcxRowIterator_4_8(const Tessa::FileSpecifier& file, const PcxHeader& header, bool gray);

 protected:
  int64_t deliveredBytes() const override;
  void convert(const uint8_t* lines, uint8_t* out) const override;

 private:
  bool planar_;
  uint8_t expansion_[16];
};

// 8 bits: palette indexes as they are; gray rows map each byte through
// the table's red components when the file has its 256-colour table.
class PcxRowIterator_8_8 : public PcxRowIteratorUC {
 public:
  PcxRowIterator_8_8(const Tessa::FileSpecifier& file, const PcxHeader& header, bool gray,
                     const uint8_t* table);

 protected:
  int64_t deliveredBytes() const override;
  void convert(const uint8_t* lines, uint8_t* out) const override;

 private:
  uint8_t levels_[256];
};

// Three planes of 8 bits: red, green, blue.
class PcxRowIterator_24_32 : public PcxRowIteratorUC {
 public:
  PcxRowIterator_24_32(const Tessa::FileSpecifier& file, const PcxHeader& header);

 protected:
  int64_t deliveredBytes() const override;
  void convert(const uint8_t* lines, uint8_t* out) const override;
};
