/*
 * Builds an image handle over either a static or a tiled representation and ties its lifetime to
 * the session. Each constructor creates the representation first and then registers it, since
 * registration stores the session's identifier in it.
 */
#include "tessa/image/image.h"

#include "tessa/image/static_image.h"
#include "tessa/image/tiled_image.h"
#include "tessa/session/session.h"

namespace Tessa {

Image::Image(uint8_t* pixels, const Size& size, const DataModel& model, int64_t memoryBytes)
    : rep_(std::make_unique<StaticImage>(pixels, size, model, memoryBytes)) {
  registerWithSession();
}

Image::Image(RowProviderInterface* provider, int32_t orientation, int32_t tileSizeClass)
    : rep_(std::make_unique<TiledImage>(provider, orientation, tileSizeClass)) {
  registerWithSession();
}

Image::Image(FileReadDescriptor& descriptor) : rep_(std::make_unique<TiledImage>(descriptor)) {
  registerWithSession();
}

void Image::registerWithSession() {
  if (TESSASession* s = TESSASession::instance()) {
    rep_->setIdentifier(s->registerImage(rep_.get()));
    sessionGeneration_ = s->generation();
  }
}

Image::~Image() {
  TESSASession* s = TESSASession::instance();
  // The generation must match because an identifier belongs to the session that issued it; after a
  // session change, it could name a different image or none.
  if (s && s->generation() == sessionGeneration_) s->unregisterImage(rep_->identifier());
}

bool paste(Image* image, RowProviderInterface* provider, const Point& origin, bool blend) {
  if (image && provider && provider->isValid()) image->paste(*provider, origin, blend);
  return false;
}

}  // namespace Tessa
