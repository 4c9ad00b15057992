#include "tessa/codecs/tiff/geotiff_library.h"

#include <memory>
#include <mutex>

#include "zelplatform/shared_library.h"

namespace Tessa {

const GeoTiffLibrary* GeoTiffLibrary::get() {
  static std::once_flag once;
  static GeoTiffLibrary functions;
  static const GeoTiffLibrary* loaded = nullptr;
  std::call_once(once, [] {
    // Kept for the life of the process: libtiff holds on to the tag
    // extender that initializeTags installs.
    static std::unique_ptr<zelplatform::SharedLibrary> library = zelplatform::SharedLibrary::load(ZEL_GEOTIFF_SONAME);
    if (!library) return;
    if (library->bind("XTIFFInitialize", functions.initializeTags) && library->bind("GTIFNew", functions.open) &&
        library->bind("GTIFFree", functions.close) && library->bind("GTIFKeyGet", functions.keyGet) &&
        library->bind("GTIFImageToPCS", functions.imageToModel))
      loaded = &functions;
  });
  return loaded;
}

}  // namespace Tessa
