#pragma once
// The companion files of a write frame: the world and resource
// correlations it offers for the output, the placements added to it, and
// writing them beside the finished image so that the image and its
// companions stand or fall together.

#include <cstdint>
#include <memory>

#include "tessa/codec/property.h"
#include "tessa/correlation/correlation.h"

namespace Tessa {

class ImageFormatCodec;

class CompanionWriteOffer {
 public:
  // Offers nothing: an output without a name (a stream) has no companions.
  CompanionWriteOffer() = default;
  // Offers the world and resource correlations of an output named `image`.
  CompanionWriteOffer(const ImageFormatCodec* codec, const FileSpecifier& image);
  CompanionWriteOffer(const CompanionWriteOffer&) = delete;
  CompanionWriteOffer& operator=(const CompanionWriteOffer&) = delete;

  bool offers() const { return offered_ != nullptr; }
  // Appends copies of the offered correlations to `set`.
  void offerTo(FormatCodecPropertySetIterator& set) const;
  // A copy of the first offered correlation, or null.
  FormatCodecPropertyInterface* createCorrelation() const;
  // Keeps a valid correlation to be written beside the output; false for
  // anything else, and when nothing is offered.
  bool add(const FormatCodecPropertyInterface& property);
  void clear();
  const FormatCodecPropertySetIterator& added() const { return added_; }

  // Writes the added placements beside `image`, an image of that size and
  // bits used. When one cannot be written, the companions written before it
  // and `image` itself are removed, and the FileIOException passes on.
  void writeBeside(const FileSpecifier& image, int32_t height, int32_t width, int32_t bitsUsed) const;

 private:
  std::unique_ptr<CorrelationPropertySetIterator> offered_;
  FormatCodecPropertySetIterator added_;
};

}  // namespace Tessa
