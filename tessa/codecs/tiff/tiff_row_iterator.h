#pragma once
// The row iterator of every decodable TIFF layout: it owns its own handle
// on the file, takes decoded rows from a row source (scanlines, a repaired
// strip, tiles or the RGBA interface) and converts the region's columns
// to the library's row layout. A row that cannot be decoded is delivered
// as zeros and marks the frame damaged.

#include <memory>
#include <vector>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/tiff/tiff_handle.h"
#include "tessa/codecs/tiff/tiff_layout.h"
#include "tessa/codecs/tiff/tiff_pixels.h"
#include "tessa/codecs/tiff/tiff_row_source.h"

namespace Tessa {

class TiffRowIterator : public SubRegionRowIteratorInterface {
 public:
  // Null when the directory's rows cannot be decoded.
  static TiffRowIterator* create(const std::string& path, tdir_t directory, int64_t fileSize,
                                 std::shared_ptr<DecodeDamage> damaged);
  ~TiffRowIterator() override;

  int32_t rowBytes() const override;
  void copyRow(DataBuffer& buffer) override;
  bool next() override;
  int32_t numRows() const override { return region_.numRows(); }
  int32_t numColumns() const override { return region_.numColumns(); }
  void start() override;
  void finish() override {}
  void resetRegion() override { region_.reset(); }
  void setFirst(int32_t row, int32_t column) override { region_.setFirst(row, column); }
  void getFirst(int32_t& row, int32_t& column) const override;
  void setLast(int32_t row, int32_t column) override { region_.setLast(row, column); }
  void getLast(int32_t& row, int32_t& column) const override;

 private:
  TiffRowIterator(std::unique_ptr<TiffHandle> handle, std::unique_ptr<TiffLayout> layout,
                  std::shared_ptr<DecodeDamage> damaged);
  void decode();

  std::unique_ptr<TiffHandle> handle_;
  std::unique_ptr<TiffLayout> layout_;
  std::unique_ptr<TiffRowSource> source_;
  std::unique_ptr<TiffPixelConverter> converter_;
  RowRegion region_;
  int32_t current_ = 0;
  std::vector<uint8_t> row_;
  std::vector<TiffRowSource::Segment> segments_;
  std::shared_ptr<DecodeDamage> damaged_;
};

}  // namespace Tessa
