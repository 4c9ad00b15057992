#include "tessa/codecs/flic/flic_codec.h"

#include "tessa/codec/file_reader.h"
#include "tessa/codec/file_writer.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,0,0589,FlicFormatCodec,ST";
constexpr uint16_t kFliMagic = 0xAF11;
constexpr uint16_t kFlcMagic = 0xAF12;
// A FLIC header is 128 bytes; its first field is the whole file's size.
constexpr uint32_t kHeaderBytes = 128;
}  // namespace

FlicFormatCodec::FlicFormatCodec() : IdentifyOnlyFormatCodec(kVersionRecord, {{3103, 3104}, 3100, 3101, 3102}) {}

bool FlicFormatCodec::canCreateFile(const FileSpecifier& file) const {
  return canCreateImageFile(file);
}
bool FlicFormatCodec::supportsOption(int32_t code) const { return code == 0; }
bool FlicFormatCodec::supportsProperty(int32_t, const StringBuffer&) const { return false; }

IdentifyResult FlicFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  uint8_t head[6];
  if (!reader.open(file) || !reader.readAt(0, head, sizeof head)) return kNotRecognized;
  const uint16_t magic = le16(head + 4);
  if (magic != kFliMagic && magic != kFlcMagic) return kNotRecognized;
  // The magic alone also matches JPEG files whose first segment is 4527
  // or 4783 bytes long; the size field keeps those out.
  const uint32_t size = le32(head);
  if (size < kHeaderBytes || size > static_cast<uint64_t>(reader.size())) return kNotRecognized;
  return kReadable;
}
