/*
 * Holds the default behaviour shared by image representations, plus helpers that turn colours into
 * pixel values and check regions.
 */
#include "tessa/image/image_rep.h"

#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

ImageRep::~ImageRep() = default;
bool ImageRep::isSameImage(const ImageRep& other) const { return other.identifier() == identifier(); }
void ImageRep::flush() {}
int64_t ImageRep::identifier() const { return id_; }
void ImageRep::setIdentifier(int64_t id) { id_ = id; }

ColorValue defaultClearColor(const DataModel& model) {
  ColorValue c;
  c.modelType = model.modelType();
  return c;
}

uint64_t pixelValueOf(const ColorValue& colour, const DataModel& model) {
  int32_t bpp = model.bitsPerPixel();
  // Handled first because shifting a 64-bit value by 64 is undefined. Below that, the mask keeps
  // the low bits: 24 bits per pixel gives 0xFFFFFF.
  if (bpp >= 64) return colour.value | (uint64_t(colour.spare) << 32);
  return colour.value & ((uint64_t(1) << bpp) - 1);
}

void requireRegionInside(const Point& origin, const Size& size, const Size& image, const char* what) {
  // Summed in 64 bits so a large origin cannot wrap. The edge is exclusive: x 90 with width 10
  // gives 100, which fits an image 100 wide.
  int64_t right = int64_t(origin.x) + size.width;
  int64_t bottom = int64_t(origin.y) + size.height;
  if (size.width < 1 || size.height < 1 || origin.x < 0 || origin.y < 0 || right > image.width ||
      bottom > image.height)
    throw new ImageException(3, what);
}

}  // namespace Tessa
