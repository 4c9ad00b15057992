/*
 * Recognizes a picture file from at most 512 bytes behind its preamble. identify() goes through
 * the fields in file order and gives up at the first that does not fit: a frame with positive
 * height and width, then optional zero bytes, then the version opcode with its version.
 */
#include "tessa/codecs/pict/pict_codec.h"

#include <algorithm>

#include "tessa/codec/file_reader.h"
#include "tessa/codec/file_writer.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,0,0589,PictFormatCodec,ST";
// Picture files start with a 512-byte preamble of the application's own.
constexpr int64_t kPreambleBytes = 512;
constexpr int64_t kProbeBytes = 512;
constexpr uint8_t kVersionOpcode = 0x11;

// The file is big-endian.
int16_t be16s(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
}  // namespace

PictFormatCodec::PictFormatCodec()
    : IdentifyOnlyFormatCodec(kVersionRecord, {{10103, 10104}, 10100, 10101, 10102}) {}

bool PictFormatCodec::canCreateFile(const FileSpecifier& file) const {
  return canCreateImageFile(file);
}
bool PictFormatCodec::supportsOption(int32_t code) const { return code == 0; }
bool PictFormatCodec::supportsProperty(int32_t type, const StringBuffer&) const { return type == 7; }

IdentifyResult PictFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  if (!reader.open(file) || reader.size() <= kPreambleBytes) return kNotRecognized;
  uint8_t b[kProbeBytes];
  // Short files are probed with what they have, so later indexes are checked against n.
  const int64_t n = std::min(kProbeBytes, reader.size() - kPreambleBytes);
  if (!reader.readAt(kPreambleBytes, b, n)) return kNotRecognized;
  // Picture size (2 bytes), then the frame: top, left, bottom, right.
  constexpr int64_t kFrameEnd = 2 + 8;
  if (n < kFrameEnd) return kNotRecognized;
  const int16_t top = be16s(b + 2), left = be16s(b + 4), bottom = be16s(b + 6), right = be16s(b + 8);
  if (top >= bottom || left >= right) return kNotRecognized;
  int64_t at = kFrameEnd;
  while (at < n && b[at] == 0) ++at;
  // Both 11 01 and 00 11 02 FF (hex) pass; skipping zero bytes above allows for the second form.
  if (at + 1 >= n || b[at] != kVersionOpcode) return kNotRecognized;
  if (b[at + 1] == 1) return kReadable;
  if (b[at + 1] == 2 && at + 2 < n && b[at + 2] == 0xFF) return kReadable;
  return kNotRecognized;
}
