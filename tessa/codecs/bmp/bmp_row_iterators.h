#pragma once
// Row iterators of the BMP codec, one per stored bit count. Each is a
// sub-region iterator: it reads only the bytes that cover its columns,
// straight from the row's place in the file, so iterators of one frame
// may be used alternately.

#include <cstdint>
#include <memory>
#include <vector>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/bmp/bmp_header.h"

class BmpRowIteratorUC : public Tessa::SubRegionRowIteratorInterface {
 public:
  int32_t rowBytes() const override;
  void copyRow(Tessa::DataBuffer& buffer) override;
  bool next() override;
  int32_t numRows() const override { return region_.numRows(); }
  int32_t numColumns() const override { return region_.numColumns(); }
  void start() override;
  void finish() override;

  void resetRegion() override { region_.reset(); }
  void setFirst(int32_t row, int32_t column) override { region_.setFirst(row, column); }
  void getFirst(int32_t& row, int32_t& column) const override;
  void setLast(int32_t row, int32_t column) override { region_.setLast(row, column); }
  void getLast(int32_t& row, int32_t& column) const override;
  // Rows the file ends before are recorded in `damage`.
  void reportDamageTo(std::shared_ptr<Tessa::DecodeDamage> damage) { damage_ = std::move(damage); }

 protected:
  BmpRowIteratorUC(std::shared_ptr<const Tessa::ImageFileReader> file, const BmpHeader& header);
  // Bytes of one delivered row of `columns` pixels.
  virtual int64_t deliveredBytes(int32_t columns) const = 0;
  // Converts the stored bytes that cover the columns from `firstColumn`
  // on into `count` delivered pixels, the first column first.
  virtual void convert(const uint8_t* stored, int32_t firstColumn, int32_t count, uint8_t* out) const = 0;

 private:
  void readCurrentRow();

  std::shared_ptr<const Tessa::ImageFileReader> file_;
  int32_t bitCount_;
  int32_t height_;
  int64_t stride_;
  int64_t pixelOffset_;
  bool topDown_;
  Tessa::RowRegion region_;
  int32_t currentRow_ = 0;
  std::vector<uint8_t> stored_;
  std::vector<uint8_t> row_;
  std::shared_ptr<Tessa::DecodeDamage> damage_;
};

class BmpRowIterator_1_1 : public BmpRowIteratorUC {
 public:
  BmpRowIterator_1_1(std::shared_ptr<const Tessa::ImageFileReader> file, const BmpHeader& header,
                     bool invertBits);

 protected:
  int64_t deliveredBytes(int32_t columns) const override;
  void convert(const uint8_t* stored, int32_t firstColumn, int32_t count, uint8_t* out) const override;

 private:
  bool invertBits_;
};

// 2- and 4-bit indexes expand to one byte a pixel through a table: the
// gray level of the index for gray rows, the index itself for palettes.
class BmpRowIterator_4_8 : public BmpRowIteratorUC {
 public:
  BmpRowIterator_4_8(std::shared_ptr<const Tessa::ImageFileReader> file, const BmpHeader& header,
                     bool gray);

 protected:
  int64_t deliveredBytes(int32_t columns) const override;
  void convert(const uint8_t* stored, int32_t firstColumn, int32_t count, uint8_t* out) const override;

 private:
  int32_t bits_;
  uint8_t expansion_[16];
};

class BmpRowIterator_8_8 : public BmpRowIteratorUC {
 public:
  BmpRowIterator_8_8(std::shared_ptr<const Tessa::ImageFileReader> file, const BmpHeader& header);

 protected:
  int64_t deliveredBytes(int32_t columns) const override;
  void convert(const uint8_t* stored, int32_t firstColumn, int32_t count, uint8_t* out) const override;
};

// 16-bit pixels: each component is the bits under its mask, scaled to
// 0..255.
class BmpRowIterator_bf16_32 : public BmpRowIteratorUC {
 public:
  BmpRowIterator_bf16_32(std::shared_ptr<const Tessa::ImageFileReader> file, const BmpHeader& header,
                         const uint32_t masks[3]);

 protected:
  int64_t deliveredBytes(int32_t columns) const override;
  void convert(const uint8_t* stored, int32_t firstColumn, int32_t count, uint8_t* out) const override;

 private:
  struct Channel {
    uint32_t mask = 0;
    int32_t shift = 0;
    uint32_t maximum = 0;  // the mask shifted down; 0 for an empty mask
  };
  Channel channels_[3];
};

class BmpRowIterator_24_32 : public BmpRowIteratorUC {
 public:
  BmpRowIterator_24_32(std::shared_ptr<const Tessa::ImageFileReader> file, const BmpHeader& header);

 protected:
  int64_t deliveredBytes(int32_t columns) const override;
  void convert(const uint8_t* stored, int32_t firstColumn, int32_t count, uint8_t* out) const override;
};

class BmpRowIterator_32_32 : public BmpRowIteratorUC {
 public:
  BmpRowIterator_32_32(std::shared_ptr<const Tessa::ImageFileReader> file, const BmpHeader& header);

 protected:
  int64_t deliveredBytes(int32_t columns) const override;
  void convert(const uint8_t* stored, int32_t firstColumn, int32_t count, uint8_t* out) const override;
};
