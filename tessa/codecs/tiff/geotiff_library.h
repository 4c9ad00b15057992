#pragma once

#ifdef ZEL_NO_GEOTIFF
typedef struct gtiff GTIF;
typedef int geokey_t;
#else
#include <geotiff.h>
#endif

namespace Tessa {

// libgeotiff, loaded on first use. It pulls in the projection library and
// its network stack, whose loading would otherwise cost every process that
// starts the imaging session, though only GeoTIFF files need it.
struct GeoTiffLibrary {
  void (*initializeTags)();
  GTIF* (*open)(void* tif);
  void (*close)(GTIF* gtif);
  int (*keyGet)(GTIF* gtif, geokey_t key, void* value, int index, int count);
  int (*imageToModel)(GTIF* gtif, double* x, double* y);

  // The loaded library, or null when it is not installed: files then read
  // without their GeoTIFF placement.
  static const GeoTiffLibrary* get();
};

}  // namespace Tessa
