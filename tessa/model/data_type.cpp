/*
 * Turns a pixel width and data type into byte counts, each function building on the one before:
 * bits per pixel stand alone, aligned rows feed the checked row size, and that feeds the image
 * size.
 */
#include "tessa/model/data_type.h"

#include "tessa/session/exceptions.h"
#include "tessa/support/checked.h"

namespace Tessa {

int32_t bitsPerPixelOf(int32_t dataType) {
  switch (dataType) {
    case kDataType1Bit: return 1;
    case kDataType8Bit: return 8;
    case kDataType16Bit: return 16;
    case kDataType32Bit: return 32;
    case kDataType64Bit: return 64;
    default: return 0;
  }
}

int64_t alignedRowBytes(int64_t width, int32_t dataType) {
  // The upper bound keeps 8 * width far inside 64 bits.
  if (width < 1 || width > INT32_MAX) return -1;
  int64_t raw = 0;
  switch (dataType) {
    case kDataType1Bit: raw = (width + 7) / 8; break;
    case kDataType8Bit: raw = width; break;
    case kDataType16Bit: raw = 2 * width; break;
    case kDataType32Bit: raw = 4 * width; break;
    case kDataType64Bit: raw = 8 * width; break;
    default: return -1;
  }
  // Seventeen 1-bit pixels take 3 bytes and round to 8. Rounding can itself pass the 32-bit range,
  // as for 2147483647 bytes, so the fit is tested afterwards.
  int64_t rounded = (raw + 7) / 8 * 8;
  return fitsInt32(rounded) ? rounded : -1;
}

int32_t rowBytesOrThrow(int64_t width, int32_t dataType) {
  if (width < 1) throw new ImageConstructionException(kBadImageSize, ExceptionText::kImageConstruct);
  int64_t n = alignedRowBytes(width, dataType);
  // An unknown data type also ends here, through the -1.
  if (n < 0 || n > kMaxAllocationBytes) throw new ImageConstructionException(kImageTooLarge, ExceptionText::kImageConstruct);
  return static_cast<int32_t>(n);
}

int64_t imageBytesOrThrow(int64_t width, int64_t height, int32_t dataType, int64_t limit) {
  if (width < 1 || height < 1)
    throw new ImageConstructionException(kBadImageSize, ExceptionText::kImageConstruct);
  // Each row must respect kMaxAllocationBytes even when the caller passes a larger limit.
  int64_t row = rowBytesOrThrow(width, dataType);
  int64_t total = 0;
  if (!checkedMul(row, height, total) || total > limit)
    throw new ImageConstructionException(kImageTooLarge, ExceptionText::kImageConstruct);
  return total;
}

}  // namespace Tessa
