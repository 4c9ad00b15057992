#pragma once
// An image over caller memory. Rows are stored bottom-up, as in a
// device-independent bitmap: image row r (row 0 at the top) starts at byte
// (height - 1 - r) x bytes per row. The memory must outlive the image.

#include <cstdint>
#include <memory>

#include "tessa/image/image_rep.h"

namespace Tessa {

class StaticImage : public ImageImp {
 public:
  // Raises ImageConstructionException: 7 without memory, 2 for a size
  // below 1, 3 when height x bytes per row does not fit (or passes
  // `memoryBytes` when that is known, >= 0).
  StaticImage(uint8_t* pixels, const Size& size, const DataModel& model, int64_t memoryBytes = -1);
  StaticImage(const StaticImage&) = delete;
  StaticImage& operator=(const StaticImage&) = delete;
  ~StaticImage() override;

  void getTileSize(int32_t& width, int32_t& height) const override;  // (1, 1)
  void getSize(Size& out) const override;
  const DataModel& dataModel() const override;
  ColorValue clearColor() const override;
  // Raises ImageException code 4 "StaticImage::setClearColor".
  void setClearColor(const ColorValue& colour) override;
  // Raises ImageException code 1 "StaticImage::setDataModel".
  void setDataModel(const DataModel& model) override;
  RowProviderInterface* createRowProvider(const Point& origin, const Size& size) override;
  void clear() override;
  // Raises ImageException code 1 "StaticImage::paste" when the provider's
  // model cannot be converted to the image's.
  void paste(RowProviderInterface& provider, const Point& origin, bool blend) override;

  int32_t bytesPerRow() const { return bytesPerRow_; }
  uint8_t* rowAddress(int32_t row) const;

 private:
  void pasteRows(RowProviderInterface& rows, const Point& origin, bool blend);

  uint8_t* pixels_;
  int32_t width_;
  int32_t height_;
  ColorValue clear_;
  std::unique_ptr<DataModel> model_;
  int32_t bytesPerRow_;
};

}  // namespace Tessa
