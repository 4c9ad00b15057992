#pragma once

#include "tessa/tessa_export.h"

// The representation behind an image handle.

#include <cstdint>

#include "tessa/model/color_value.h"
#include "tessa/rows/row_provider.h"

namespace Tessa {

class DataModel;

class TESSA_EXPORT ImageRep {
 public:
  virtual ~ImageRep();
  // Whether the other image is this one (same identifier).
  virtual bool isSameImage(const ImageRep& other) const;
  virtual void getTileSize(int32_t& width, int32_t& height) const = 0;
  virtual void getSize(Size& out) const = 0;
  virtual const DataModel& dataModel() const = 0;
  virtual ColorValue clearColor() const = 0;
  // The value's model type must be the data model's.
  virtual void setClearColor(const ColorValue& colour) = 0;
  // Accepted for a model of the image's data type.
  virtual void setDataModel(const DataModel& model) = 0;
  // A new provider over the region, owned by the caller; raises
  // ImageException "Image::read: Region Out Of Bounds" for a region
  // outside the image.
  virtual RowProviderInterface* createRowProvider(const Point& origin, const Size& size) = 0;
  // Every pixel set to the clear colour.
  virtual void clear() = 0;
  // Writes the provider's rows at `origin` (the provider stays the
  // caller's). Rows and columns outside the image are not written.
  virtual void paste(RowProviderInterface& provider, const Point& origin, bool blend) = 0;
  // Writes back pending work (tiles not yet in the page volume).
  virtual void flush();
  virtual int64_t identifier() const;
  virtual void setIdentifier(int64_t id);

 private:
  int64_t id_ = 0;
};

// The base of the library's own images (static and tiled).
class TESSA_EXPORT ImageImp : public ImageRep {};

// ColorValue for a model's clear colour: value 0 in the model's terms.
TESSA_EXPORT ColorValue defaultClearColor(const DataModel& model);

// The pixel value a colour value stands for in a row of `model`.
TESSA_EXPORT uint64_t pixelValueOf(const ColorValue& colour, const DataModel& model);

// Checks a region against an image; raises ImageException code 3 with
// `what` when it is empty or leaves the image.
TESSA_EXPORT void requireRegionInside(const Point& origin, const Size& size, const Size& image, const char* what);

}  // namespace Tessa
