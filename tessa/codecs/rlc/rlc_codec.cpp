/*
 * Recognises files by their raster-edit trailer and answers questions about the format, without
 * decoding or creating images. Identification opens the file through a local reader and leaves the
 * decision to the trailer check.
 */
#include "tessa/codecs/rlc/rlc_codec.h"

#include "tessa/codec/file_reader.h"
#include "tessa/codec/property.h"
#include "tessa/codecs/ig4/raster_edit_trailer.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,0,0589,RlcFormatCodec,ST";
}  // namespace

RlcFormatCodec::RlcFormatCodec() : IdentifyOnlyFormatCodec(kVersionRecord, {{12103}, 12100, 12101, 12102}) {}

bool RlcFormatCodec::canCreateFile(const FileSpecifier&) const { return false; }
bool RlcFormatCodec::auxiliaryFlag1() const { return true; }
bool RlcFormatCodec::supportsOption(int32_t code) const { return code == 0 || code == 4; }
// Named properties are not offered: nothing is decoded to fill them.
bool RlcFormatCodec::supportsProperty(int32_t type, const StringBuffer& name) const {
  // The named properties are fields of the raster-edit trailer and the
  // run-length records.
  static const std::vector<const char*> kNames = {"Width",    "Height",  "Resolution",   "Orientation",
                                                  "Document name", "Revision", "Comment", "Record format"};
  // The name counts only for the named type, where it is looked up in the list. For other types it
  // is ignored, and correlation alone is supported.
  if (type == kPropertyNamed) return isNamedProperty(name, kNames);
  return type == kPropertyCorrelation;
}

IdentifyResult RlcFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  // A file that cannot be opened gives the same answer as one without the trailer, so callers
  // can't tell them apart.
  if (!reader.open(file)) return kNotRecognized;
  return TessaCodecs::hasRasterEditTrailer(reader, TessaCodecs::kRasterEditRlc) ? kReadable : kNotRecognized;
}
