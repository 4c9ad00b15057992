#pragma once

#include "tessa/tessa_export.h"

// Pixel data types, colour kinds and the aligned row size every row buffer
// of the library has.

#include <cstdint>

namespace Tessa {

enum DataType : int32_t {
  kDataType1Bit = 0,
  kDataType8Bit = 1,
  kDataType16Bit = 2,
  kDataType32Bit = 3,
  kDataType64Bit = 4,
};

enum ColourKind : int32_t {
  kColourNone = 0,  // plain sample data
  kColourRgb = 1,
  kColourPalette = 2,
  kColourGray = 3,
  kColourBitonal = 4,
};

// What a colour value carries; a plain model answers its data type code.
enum ModelType : int32_t {
  kModelBitonal = 5,
  kModelGray = 6,
  kModelPalette = 7,
  kModelRgb = 8,
};

enum SampleKind : int32_t {
  kSampleUnspecified = 0,
  kSampleUnsigned = 1,
  kSampleSigned = 2,
  kSampleFloat = 3,
};

// 1, 8, 16, 32 or 64; 0 for an unknown data type.
TESSA_EXPORT int32_t bitsPerPixelOf(int32_t dataType);

// Bytes per row for `width` pixels, rounded up to a multiple of 8. Computed
// in 64 bits; answers -1 for a width below 1, an unknown data type or a
// row that does not fit in 32 bits.
TESSA_EXPORT int64_t alignedRowBytes(int64_t width, int32_t dataType);

// As alignedRowBytes, but raises ImageConstructionException (code 2 for a
// width below 1, code 3 for a row too large) instead of answering -1.
TESSA_EXPORT int32_t rowBytesOrThrow(int64_t width, int32_t dataType);

// The largest single pixel allocation the library makes (a whole-image
// buffer, a row buffer). Larger requests raise before allocating.
inline constexpr int64_t kMaxAllocationBytes = int64_t(1) << 30;

// width x height x bytes per row, checked: raises ImageConstructionException
// code 2 for a non-positive size and code 3 when the product passes
// `limit`. Answers the byte count of `height` aligned rows.
TESSA_EXPORT int64_t imageBytesOrThrow(int64_t width, int64_t height, int32_t dataType,
                          int64_t limit = kMaxAllocationBytes);

// Codes of ImageConstructionException for sizes.
inline constexpr int32_t kBadImageSize = 2;
inline constexpr int32_t kImageTooLarge = 3;

}  // namespace Tessa
