#include "tessa/codecs/tiff/geotiff_library.h"

#include <memory>
#include <mutex>

#include "zelplatform/shared_library.h"

namespace Tessa {

namespace {

template <typename Function>
bool bind(const zelplatform::SharedLibrary& library, const char* name, Function* out) {
  *out = reinterpret_cast<Function>(library.symbol(name));
  return *out != nullptr;
}

}  // namespace

const GeoTiffLibrary* GeoTiffLibrary::get() {
  static std::once_flag once;
  static GeoTiffLibrary functions;
  static const GeoTiffLibrary* loaded = nullptr;
  std::call_once(once, [] {
    // Kept for the life of the process: libtiff holds on to the tag
    // extender that initializeTags installs.
    static std::unique_ptr<zelplatform::SharedLibrary> library = zelplatform::SharedLibrary::load(ZEL_GEOTIFF_SONAME);
    if (!library) return;
    if (bind(*library, "XTIFFInitialize", &functions.initializeTags) && bind(*library, "GTIFNew", &functions.open) &&
        bind(*library, "GTIFFree", &functions.close) && bind(*library, "GTIFKeyGet", &functions.keyGet) &&
        bind(*library, "GTIFImageToPCS", &functions.imageToModel))
      loaded = &functions;
  });
  return loaded;
}

}  // namespace Tessa
