#pragma once

#include "tessa/tessa_export.h"

// The image handle: a static image over caller memory, or a tiled image
// read from a row provider or a file read descriptor. Every live image is
// registered with the session (while any exists, setDelayLoadMode
// refuses).

#include <cstdint>
#include <memory>

#include "tessa/image/image_rep.h"

namespace Tessa {

class FileReadDescriptor;

class TESSA_EXPORT Image {
 public:
  // A StaticImage on `pixels` (bottom-up rows of the aligned row size);
  // `memoryBytes`, when given, is checked against height x row size.
  Image(uint8_t* pixels, const Size& size, const DataModel& model, int64_t memoryBytes = -1);
  // A TiledImage holding all rows of `provider` (taken and deleted).
  Image(RowProviderInterface* provider, int32_t orientation, int32_t tileSizeClass);
  // A TiledImage of the descriptor's current frame.
  explicit Image(FileReadDescriptor& descriptor);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image();

  ImageRep& rep() const { return *rep_; }
  Size size() const {
    Size s;
    rep_->getSize(s);
    return s;
  }
  const DataModel& dataModel() const { return rep_->dataModel(); }
  // Pastes the provider's rows at `origin` (the provider stays the
  // caller's).
  void paste(RowProviderInterface& provider, const Point& origin, bool blend) {
    rep_->paste(provider, origin, blend);
  }
  RowProviderInterface* createRowProvider(const Point& origin, const Size& size) {
    return rep_->createRowProvider(origin, size);
  }
  void flush() { rep_->flush(); }

 private:
  void registerWithSession();

  std::unique_ptr<ImageImp> rep_;
  uint64_t sessionGeneration_ = 0;  // of the session it is registered with
};

// Pastes when the image exists and the provider is valid. Answers false
// in every case (callers do not use the answer).
TESSA_EXPORT bool paste(Image* image, RowProviderInterface* provider, const Point& origin, bool blend);

}  // namespace Tessa
