// The TIFF codec built without libgeotiff (option ZEL_GEOTIFF off): files
// read without their GeoTIFF placement and nothing registers its tags.
#ifdef ZEL_NO_GEOTIFF

#include "tessa/codecs/tiff/geotiff_correlation.h"
#include "tessa/codecs/tiff/geotiff_library.h"

namespace Tessa {

const GeoTiffLibrary* GeoTiffLibrary::get() { return nullptr; }

GeoTiffCorrelation::GeoTiffCorrelation() = default;

GeoTiffCorrelation* GeoTiffCorrelation::read(TIFF*, uint32_t, uint32_t) { return nullptr; }

FormatCodecPropertyInterface* GeoTiffCorrelation::clone() const { return new GeoTiffCorrelation(*this); }

int32_t GeoTiffCorrelation::orientation() const { return 0; }

bool GeoTiffCorrelation::writeTags(TIFF*) const { return true; }

}  // namespace Tessa

#endif
