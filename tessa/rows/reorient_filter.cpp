/*
 * Gathers the whole input in an Image built with the orientation code, then delivers rows from a
 * provider that the image creates over its full area, counting them in remaining_.
 */
#include "tessa/rows/reorient_filter.h"

#include "tessa/image/image.h"
#include "tessa/image/tiled_image.h"
#include "tessa/model/data_model.h"

namespace Tessa {

ReorientFilter::ReorientFilter(RowProviderInterface* input, int32_t orientation)
    : image_(std::make_unique<Image>(input, orientation, TiledImage::kDefaultTileClass)) {
  // Asked of the image because codes 4 to 7 turn 300 x 200 into 200 x 300.
  Size size = image_->size();
  remaining_ = size.height;
  readBack_.reset(image_->createRowProvider(Point(), size));
  init(size, image_->dataModel());
}

// The provider reads from the image, so it goes first.
ReorientFilter::~ReorientFilter() {
  readBack_.reset();
  image_.reset();
}

int32_t ReorientFilter::getNextRow(DataBuffer& buffer) {
  if (remaining_ <= 0) return 0;
  readBack_->getNextRow(buffer);
  --remaining_;
  return 1;
}

int32_t ReorientFilter::rowsRemaining() const { return remaining_; }

bool ReorientFilter::isValid() const { return image_ && readBack_; }

}  // namespace Tessa
