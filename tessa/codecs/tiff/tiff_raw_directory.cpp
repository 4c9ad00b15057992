/*
 * Walks the entries of one TIFF directory straight from the file's bytes, asking libtiff for
 * nothing but the byte order, the classic or BigTIFF layout and the directory's offset. The search
 * ends at the first entry with the wanted tag, and its values come back as host integers whatever
 * order the file uses.
 */
#include "tessa/codecs/tiff/tiff_raw_directory.h"

#include "tessa/codec/file_reader.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/support/checked.h"

namespace Tessa {

namespace {

// Weighs bytes by position instead of casting, so host byte order and alignment do not matter:
// bytes 01 02 give 0x0102 when big-endian and 0x0201 otherwise.
uint64_t field(const uint8_t* p, int bytes, bool bigEndian) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(p[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
  return v;
}

}  // namespace

bool readRawShortTag(TIFF* tif, const std::string& path, uint16_t tag, uint32_t maxCount,
                     std::vector<uint16_t>& values) {
  values.clear();
  ImageFileReader file(FileSpecifier::forPath(path));
  if (!file.isOpen()) return false;
  const bool big = tiff().isBigEndian(tif) != 0;
  const bool bigTiff = (tiff().isBigTIFF(tif) != 0);
  const int countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12, valueBytes = bigTiff ? 8 : 4;
  const int64_t at = static_cast<int64_t>(tiff().currentDirOffset(tif));
  uint8_t head[8];
  if (!file.readAt(at, head, countBytes)) return false;
  const uint64_t entries = field(head, countBytes, big);
  for (uint64_t i = 0; i < entries && i < 4096; ++i) {
    uint8_t e[20];
    int64_t where = 0;
    if (!checkedMulAdd(int64_t(i), entryBytes, at + countBytes, where) || !file.readAt(where, e, entryBytes))
      return false;
    if (field(e, 2, big) != tag) continue;
    if (field(e + 2, 2, big) != TIFF_SHORT) return false;
    const uint64_t count = field(e + 4, valueBytes, big);
    if (count == 0 || count > maxCount) return false;
    std::vector<uint8_t> raw(size_t(count) * 2);
    // Small arrays sit in the entry itself: up to two SHORTs in a classic file, four in BigTIFF.
    // Beyond that the same field holds a file offset.
    if (int64_t(raw.size()) <= valueBytes) {
      std::copy(e + 4 + valueBytes, e + 4 + valueBytes + raw.size(), raw.begin());
    } else if (!file.readAt(int64_t(field(e + 4 + valueBytes, valueBytes, big)), raw.data(),
                            int64_t(raw.size()))) {
      return false;
    }
    for (size_t k = 0; k < size_t(count); ++k) values.push_back(uint16_t(field(&raw[2 * k], 2, big)));
    return true;
  }
  return false;
}

}  // namespace Tessa
