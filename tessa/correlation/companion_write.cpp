/*
 * Holds two sets: the correlations offered for an output and the placements added to it. Additions
 * become companion-file correlations at once, but nothing reaches the disk until writeBeside. A
 * default-constructed object has no offered set, so it offers nothing and refuses additions.
 */
#include "tessa/correlation/companion_write.h"

#include "tessa/session/exceptions.h"
#include "zelplatform/files.h"

namespace Tessa {

CompanionWriteOffer::CompanionWriteOffer(const ImageFormatCodec* codec, const FileSpecifier& image)
    : offered_(new CorrelationPropertySetIterator(CorrelationPropertySetIterator::kWriting, codec, image,
                                                  nullptr)) {}

void CompanionWriteOffer::offerTo(FormatCodecPropertySetIterator& set) const {
  for (int32_t i = 0; offered_ && i < offered_->count(); ++i)
    if (offered_->at(i)) set.add(*offered_->at(i));
}

FormatCodecPropertyInterface* CompanionWriteOffer::createCorrelation() const {
  if (!offered_ || offered_->count() == 0 || !offered_->at(0)) return nullptr;
  return offered_->at(0)->clone();
}

// companionForWriting hands over a new object or null, and the added set adopts it, so the
// caller's property stays untouched.
bool CompanionWriteOffer::add(const FormatCodecPropertyInterface& property) {
  if (!offered_ || property.type() != kPropertyCorrelation) return false;
  FormatCodecExternalCorrelation* companion = companionForWriting(property);
  if (companion) added_.adopt(companion);
  return companion != nullptr;
}

void CompanionWriteOffer::clear() { added_ = FormatCodecPropertySetIterator(); }

void CompanionWriteOffer::writeBeside(const FileSpecifier& image, int32_t height, int32_t width,
                                      int32_t bitsUsed) const {
  try {
    writeCompanionFiles(added_, image, height, width, bitsUsed);
  } catch (TESSAException*) {
    // An image without the placement it was written with is no result.
    if (image.isUsableLocalPath()) zelplatform::removeFile(image.path());
    // writeCompanionFiles has removed its own files before it throws, so only the image was left
    // to remove here.
    throw;
  }
}

}  // namespace Tessa
