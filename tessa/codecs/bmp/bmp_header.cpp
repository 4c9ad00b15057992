/*
 * Reads a bitmap's file header and information header into a BmpHeader and decides whether its
 * rows can be decoded. Fields are taken first, then bit count, size, row length and total length
 * are checked in that order, each step relying on the ones before. The sizes are worked out in 64
 * bits so that large stored values are caught instead of wrapping. readAvailable() is the tolerant
 * read for tables and rows that the file may hold in part.
 */
#include "tessa/codecs/bmp/bmp_header.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tessa/model/data_type.h"
#include "tessa/support/checked.h"

using namespace Tessa;

namespace {

BmpHeaderCheck answer(IdentifyResult result, std::string reason = std::string()) {
  BmpHeaderCheck check;
  check.result = result;
  check.reason = std::move(reason);
  return check;
}

const char* compressionName(uint32_t compression) {
  switch (compression) {
    case 1: return "run-length, 8 bits";
    case 2: return "run-length, 4 bits";
    case 3: return "bit fields";
    case 4: return "embedded JPEG";
    case 5: return "embedded PNG";
    case 6: return "bit fields with alpha";
    default: return "unknown";
  }
}

bool knownBitCount(uint16_t bits) {
  switch (bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

int32_t deliveredDataType(uint16_t bits) {
  if (bits == 1) return kDataType1Bit;
  return bits <= 8 ? kDataType8Bit : kDataType32Bit;
}

}  // namespace

int32_t BmpHeader::tableEntries() const {
  if (bitCount == 1) return 2;
  if (bitCount != 2 && bitCount != 4 && bitCount != 8) return 0;
  const uint32_t full = 1u << bitCount;
  // A count of 0 stands for the full table: at 4 bits, 0 gives 16 entries, 10 gives 10 and 300 is
  // cut to 16.
  if (coreHeader || coloursUsed == 0) return static_cast<int32_t>(full);
  // The field is only a count of the entries used; it cannot make the
  // table larger than the indexes reach.
  return static_cast<int32_t>(std::min(coloursUsed, full));
}

BmpHeaderCheck readBmpHeader(const ImageFileReader& file, BmpHeader& h) {
  // Clears what an earlier call left, since fields such as compression and topDown are set only on
  // some paths.
  h = BmpHeader();
  uint8_t fileHeader[14];
  if (!file.readAt(0, fileHeader, sizeof fileHeader) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
    return answer(kNotRecognized);
  h.fileLength = file.size();
  h.pixelOffset = le32(fileHeader + 10);

  uint8_t info[40] = {};
  // The size field is read alone first, because it decides whether 12 or 40 bytes have to be
  // present.
  if (!file.readAt(14, info, 4)) return answer(kNotRecognized);
  h.headerSize = le32(info);
  if (h.headerSize < 12)
    return answer(kUnsupportedVariant, "information header of " + std::to_string(h.headerSize) + " bytes");
  h.coreHeader = h.headerSize < 40;
  int64_t width = 0, height = 0;
  if (h.coreHeader) {
    if (!file.readAt(14, info, 12)) return answer(kNotRecognized);
    width = le16(info + 4);
    height = le16(info + 6);
    h.planes = le16(info + 8);
    h.bitCount = le16(info + 10);
  } else {
    if (!file.readAt(14, info, 40)) return answer(kNotRecognized);
    // The stored sizes are signed here: a negative width is refused below, while a negative height
    // means the top row comes first.
    width = static_cast<int32_t>(le32(info + 4));
    height = static_cast<int32_t>(le32(info + 8));
    h.planes = le16(info + 12);
    h.bitCount = le16(info + 14);
    h.compression = le32(info + 16);
    const int32_t xRes = static_cast<int32_t>(le32(info + 24));
    const int32_t yRes = static_cast<int32_t>(le32(info + 28));
    if (xRes > 0 && yRes > 0) {
      h.xPixelsPerMetre = xRes;
      h.yPixelsPerMetre = yRes;
    }
    h.coloursUsed = le32(info + 32);
    // Bit fields are accepted for 16-bit pixels only. A core header has no compression field and
    // keeps the default 0.
    if (h.compression != 0 && !(h.compression == 3 && h.bitCount == 16))
      return answer(kUnsupportedVariant, "compression " + std::to_string(h.compression) + ", " +
                                             compressionName(h.compression));
  }
  if (!knownBitCount(h.bitCount))
    return answer(kUnsupportedVariant, std::to_string(h.bitCount) + " bits per pixel");
  if (height < 0) {
    h.topDown = true;
    // Negating in 64 bits matters for the lowest stored value: -2147483648 becomes 2147483648,
    // which the range check below then refuses.
    height = -height;
  }
  if (width < 1 || height < 1 || height > std::numeric_limits<int32_t>::max())
    return answer(kUnsupportedVariant, "image of " + std::to_string(width) + " x " +
                                           std::to_string(height) + " pixels");
  h.width = static_cast<int32_t>(width);
  h.height = static_cast<int32_t>(height);

  // ((bits x width + 31) / 32) x 4, all in 64 bits.
  int64_t rowBits = 0;
  if (!checkedMulAdd(h.bitCount, width, 31, rowBits)) return answer(kUnsupportedVariant, "row too long");
  // Ten pixels of 24 bits take 240 bits; adding 31 gives 271, and 271 / 32 x 4 is 32 bytes, of
  // which 2 are padding.
  h.stride = rowBits / 32 * 4;
  // A delivered row can be longer than the stored one, as 4-bit pixels are handed out as bytes, so
  // both lengths are held to the limit.
  const int64_t delivered = alignedRowBytes(width, deliveredDataType(h.bitCount));
  if (delivered < 1 || delivered > kMaxAllocationBytes || h.stride > kMaxAllocationBytes)
    return answer(kUnsupportedVariant, "rows of " + std::to_string(width) + " pixels");
  if (!checkedMulAdd(h.stride, height, h.pixelOffset, h.pixelEnd))
    return answer(kUnsupportedVariant, "image too large");
  // This comes last so that a truncated file still has every field filled in and can be opened.
  if (h.fileLength < h.pixelEnd) return answer(kTruncated);
  return answer(kReadable);
}

int64_t readAvailable(const ImageFileReader& file, int64_t offset, uint8_t* buffer, int64_t count) {
  int64_t available = 0;
  if (offset >= 0 && offset < file.size()) available = std::min(count, file.size() - offset);
  // A failed read counts as nothing read, so the whole buffer is zeroed. Otherwise, 16 bytes asked
  // at offset 90 of a 100-byte file give 10 bytes and 6 zeros.
  if (available > 0 && !file.readAt(offset, buffer, available)) available = 0;
  std::memset(buffer + available, 0, static_cast<size_t>(count - available));
  return available;
}
