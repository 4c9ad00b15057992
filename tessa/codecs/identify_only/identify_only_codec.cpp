/*
 * Supplies the shared answers of codecs that recognise a format but decode no pixels. A derived
 * codec hands its version record and text ids to the constructor, and the version and text methods
 * look them up from there. Opening a file always gives a read file without frames, whatever the
 * file holds.
 */
#include "tessa/codecs/identify_only/identify_only_codec.h"

#include <cctype>
#include <string>

#include "tessa/codec/codec_texts.h"
#include "tessa/codec/data_stream.h"
#include "tessa/session/version_record.h"

using namespace Tessa;

namespace TessaCodecs {

// The record's pointer is kept, not its characters, so the string must outlive the codec; a
// literal does.
IdentifyOnlyFormatCodec::IdentifyOnlyFormatCodec(const char* versionRecord,
                                                 const IdentifyOnlyTexts& texts)
    : versionRecord_(versionRecord),
      variantTexts_(texts.variants),
      primaryText_(texts.primary),
      secondaryText_(texts.secondary),
      creditsText_(texts.credits) {}

bool IdentifyOnlyFormatCodec::isNamedProperty(const StringBuffer& name, const std::vector<const char*>& names) {
  if (name.isEmpty()) return false;
  const std::string text = name.text();
  for (const char* known : names) {
    const std::string k = known;
    // Lengths are compared first, so a prefix never matches and the loop below can index both
    // strings.
    if (k.size() != text.size()) continue;
    bool same = true;
    // The casts matter because tolower is undefined for negative char values other than EOF.
    for (size_t i = 0; same && i < k.size(); ++i)
      same = std::tolower(static_cast<unsigned char>(k[i])) == std::tolower(static_cast<unsigned char>(text[i]));
    if (same) return true;
  }
  return false;
}

void IdentifyOnlyFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(versionRecord_, major, minor, build);
}
int32_t IdentifyOnlyFormatCodec::capabilities() const { return kCanRead; }
bool IdentifyOnlyFormatCodec::hasWeakSignature() const { return false; }

int32_t IdentifyOnlyFormatCodec::numVariantTexts() const {
  return static_cast<int32_t>(variantTexts_.size());
}
void IdentifyOnlyFormatCodec::variantText(int32_t index, StringBuffer& out) const {
  // With variants 3103 and 3104, index 1 gives 3104, while -1 and 2 both give 3103. The list needs
  // at least one entry for this fallback.
  const bool known = index >= 0 && static_cast<size_t>(index) < variantTexts_.size();
  loadCodecText(variantTexts_[known ? static_cast<size_t>(index) : 0], out);
}
bool IdentifyOnlyFormatCodec::primaryText(StringBuffer& out) const {
  return loadCodecText(primaryText_, out);
}
bool IdentifyOnlyFormatCodec::secondaryText(StringBuffer& out) const {
  return loadCodecText(secondaryText_, out);
}
bool IdentifyOnlyFormatCodec::creditsText(StringBuffer& out) const {
  return loadCodecText(creditsText_, out);
}

bool IdentifyOnlyFormatCodec::canWrite(const DataModel&, int32_t, int32_t) const { return false; }

ReadImageFileInterface* IdentifyOnlyFormatCodec::openForRead(const FileSpecifier& file,
                                                             CompanionFileLocator*) const {
  return openForRead(file);
}
ReadImageFileInterface* IdentifyOnlyFormatCodec::openForRead(const FileSpecifier& file) const {
  // The read file stores a non-const codec pointer, hence the cast. It does not own the codec,
  // which must stay alive as long as codec() may be used.
  return new FramelessReadFile(const_cast<IdentifyOnlyFormatCodec*>(this), file);
}

FramelessReadFile::~FramelessReadFile() {
  // Null when the read file was made on a file. A stream is closed but not deleted.
  if (stream_) stream_->close();
}

}  // namespace TessaCodecs
