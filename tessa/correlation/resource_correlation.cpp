// Resource files (little-endian): a 20-byte signature, "II", the version,
// the entry count and the directory offset. Version 1 holds one 208-byte
// placement record; version 2 eight TIFF-like entries and four doubles.

#include <cmath>
#include <cstring>

#include "tessa/codec/file_reader.h"
#include "tessa/correlation/c_locale.h"
#include "tessa/correlation/correlation.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

namespace {

// No terminating zero follows these 20 bytes, so comparing and copying pass the length 20 instead
// of relying on string functions.
const char kSignature[20] = {'Z', 'E', 'L', ' ', 'R', 'E', 'S', 'O', 'U', 'R',
                             'C', 'E', ' ', 'F', 'I', 'L', 'E', '\r', 0x1A, '\r'};
constexpr uint16_t kPlacementRecord = 258;
constexpr uint32_t kRecordBytes = 208;

// The put helpers store the low byte first and write into bytes that already exist. Indexing does
// not grow the string, so write() sizes the buffer before it calls them. 258 is 0x0102 and is
// stored as 02 01.
void put16(std::string& b, size_t at, uint16_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}
void put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
// Shifting the bit pattern out of an integer keeps the stored order the same on any host byte
// order; 1.0 becomes 00 00 00 00 00 00 F0 3F.
void putDouble(std::string& b, size_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + size_t(i)] = char((bits >> (8 * i)) & 0xFF);
}
// Begins with p[7], the most significant byte, and shifts the others in below it, which undoes
// putDouble().
double getDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

}  // namespace

FormatCodecResourceCorrelation::FormatCodecResourceCorrelation(const FileSpecifier& image)
    : FormatCodecExternalCorrelation(image, "RES", "Resource file") {}

FormatCodecPropertyInterface* FormatCodecResourceCorrelation::clone() const {
  return new FormatCodecResourceCorrelation(*this);
}

std::string FormatCodecResourceCorrelation::writeName(const std::string& imagePath) const {
  return companionCandidates(imagePath, "RES").front();
}

// Parses into locals and calls the placement setters only after the last check, so a rejected file
// leaves the object marked invalid and passes on no half-read values.
bool FormatCodecResourceCorrelation::read() {
  setValid(false);
  ImageFileReader file;
  uint8_t h[36];
  if (!file.open(companionFile()) || !file.readAt(0, h, sizeof h) ||
      std::memcmp(h, kSignature, 20) != 0 || h[26] != 'I' || h[27] != 'I')
    return false;
  const uint16_t version = le16(h + 28);
  // Held in 64 bits so that a directory offset near 4294967295 plus 16 bytes per entry cannot wrap
  // round to the start of the file.
  const int64_t directory = le32(h + 32);
  double x = 0, y = 0, fx = 1, fy = 1;
  uint8_t colour[4] = {0, 0, 0, 0};
  if (version == 1) {
    const uint16_t entries = le16(h + 30);
    bool found = false;
    for (uint16_t i = 0; i < entries && !found; ++i) {
      uint8_t e[16];
      if (!file.readAt(directory + 16 * int64_t(i), e, 16)) return false;
      if (le16(e) != kPlacementRecord) continue;
      uint8_t r[kRecordBytes];
      // A short or unreadable record is skipped in favour of a later entry, whereas an unreadable
      // directory entry ends the read. Records longer than 208 bytes are accepted and only their
      // first 208 are used.
      if (le32(e + 12) < kRecordBytes || !file.readAt(le32(e + 8), r, kRecordBytes)) continue;
      x = getDouble(r);
      y = getDouble(r + 8);
      // Bytes 16 to 23 hold the third origin value that write() stores. They are passed over, and
      // the origin is set with 0.0 there.
      fx = getDouble(r + 24);
      fy = getDouble(r + 32);
      std::memcpy(colour, r + 40, 4);
      found = true;
    }
    if (!found) return false;
  } else if (version == 2) {
    uint8_t count[2];
    if (!file.readAt(directory, count, 2) || le16(count) != 8) return false;
    bool haveX = false, haveY = false;
    for (int i = 0; i < 8; ++i) {
      uint8_t e[12];
      if (!file.readAt(directory + 2 + 12 * i, e, 12)) return false;
      const uint16_t tag = le16(e), type = le16(e + 2);
      const uint32_t value = le32(e + 8);
      // A type 12 entry holds the file offset of an 8-byte double in its value field; the colour
      // entries hold the value itself there.
      if (type == 12) {
        uint8_t d[8];
        if (!file.readAt(value, d, 8)) return false;
        double v = getDouble(d);
        if (tag == 286) x = v, haveX = true;
        if (tag == 287) y = v, haveY = true;
        if (tag == 326) fx = v;
        if (tag == 327) fy = v;
      } else if (tag == 328) {
        // Only zero or non-zero survives a round trip: write() stores 0 for a colour[3] of 128,
        // which comes back as 255.
        colour[3] = value == 1 ? 0 : 255;
      } else if (tag >= 329 && tag <= 331) {
        colour[tag - 329] = uint8_t(value & 0xFF);
      }
    }
    // The factors keep their default of 1 when their entries are missing, but the origin has no
    // default.
    if (!haveX || !haveY) return false;
  } else {
    return false;
  }
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(fx) || !std::isfinite(fy)) return false;
  setOrigin(x, y, 0.0);
  setUnitFactors(fx, fy);
  setColour(colour);
  setValid(true);
  return true;
}

void FormatCodecResourceCorrelation::write() {
  const FileSpecifier& target = companionFile();
  if (!target.isUsableLocalPath() || bitsUsed_ <= 0) throw new FileIOException(5, "File Create Error");
  double x, y, z, fx, fy;
  getOrigin(x, y, z);
  getUnitFactors(fx, fy);
  std::string b;
  if (bitsUsed_ == 1) {
    b.assign(40 + 16 + kRecordBytes, '\0');
    std::memcpy(&b[0], kSignature, 20);
    b[26] = 'I';
    b[27] = 'I';
    put16(b, 28, 1);
    put16(b, 30, 1);
    put32(b, 32, 40);
    put32(b, 36, 16);
    put16(b, 40, kPlacementRecord);
    b[44] = 'I';
    b[45] = 'I';
    put16(b, 46, 1);
    // The record follows the 40-byte header and the 16-byte entry. The offsets below are 56 plus
    // those read() uses, so the colour lands at 56 + 40 = 96.
    put32(b, 48, 56);
    put32(b, 52, kRecordBytes);
    putDouble(b, 56, x);
    putDouble(b, 64, y);
    putDouble(b, 72, z);
    putDouble(b, 80, fx);
    putDouble(b, 88, fy);
    std::memcpy(&b[96], colour(), 4);
  } else {
    // The directory takes 44 + 2 + 8 * 12 = 142 bytes, where the first double starts, and four
    // doubles bring the end to 174. This version has no place for z.
    b.assign(174, '\0');
    std::memcpy(&b[0], kSignature, 20);
    b[26] = 'I';
    b[27] = 'I';
    put16(b, 28, 2);
    put32(b, 32, 44);
    put16(b, 44, 8);
    struct Entry {
      uint16_t tag, type;
      uint32_t value;
    };
    const Entry entries[8] = {{286, 12, 142}, {287, 12, 150}, {326, 12, 158}, {327, 12, 166},
                              {328, 4, colour()[3] == 0 ? 1u : 0u}, {329, 1, colour()[0]},
                              {330, 1, colour()[1]}, {331, 1, colour()[2]}};
    for (int i = 0; i < 8; ++i) {
      size_t at = 46 + 12 * size_t(i);
      put16(b, at, entries[i].tag);
      put16(b, at + 2, entries[i].type);
      put32(b, at + 4, 1);
      put32(b, at + 8, entries[i].value);
    }
    putDouble(b, 142, x);
    putDouble(b, 150, y);
    putDouble(b, 158, fx);
    putDouble(b, 166, fy);
  }
  bool created = false;
  if (!writeFileAtomically(target.path(), b, created))
    throw new FileIOException(5, created ? "Write file error" : "File Create Error");
}

}  // namespace Tessa
