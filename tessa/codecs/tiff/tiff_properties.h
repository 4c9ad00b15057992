#pragma once
// The TIFF codec's properties. Each writes its own tags into a handle
// (TiffProperty::writeTags), so a read frame's properties can be handed to
// a write frame unchanged.

#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "tessa/codec/property_values.h"

namespace Tessa {

class TiffProperty {
 public:
  virtual ~TiffProperty();
  // Writes the property's tags; false when libtiff refused them.
  virtual bool writeTags(TIFF* tif) const = 0;
};

StringBuffer tiffText(int32_t id);

class TiffDensity : public FormatCodecDensity, public TiffProperty {
 public:
  TiffDensity(double x, double y, int32_t unit);
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF* tif) const override;
};

class TiffTransparency : public FormatCodecTransparency, public TiffProperty {
 public:
  TiffTransparency();
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF* tif) const override;
};

// A member of the compression choices: the choice's code (0 none, 1 CCITT
// modified Huffman, 2 the same word-aligned, 3 Group 3, 4 Group 4, 5 LZW,
// 6 PackBits, 7 old-style JPEG, 8 JPEG, 9 deflate).
class TiffCompressionType : public FormatCodecChoiceProperty {
 public:
  TiffCompressionType(int32_t code, int32_t textId);
  FormatCodecPropertyInterface* clone() const override;
  int32_t code() const { return value(); }
};

class TiffCompression : public FormatCodecExclusivePropertySetInterface, public TiffProperty {
 public:
  // The choices offered for this many bits per pixel; JPEG only when
  // `withJpeg`.
  TiffCompression(int32_t bitsPerPixel, bool withJpeg, bool withOldJpeg, bool withLzw);
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF* tif) const override;
  // Selects the choice of this code; false when it is not offered.
  bool selectCode(int32_t code);
  // The selected choice's code (0 when none is selected).
  int32_t selectedCode() const;
  static int32_t codeOfTiffCompression(uint32_t compression);
  static uint16_t tiffCompressionOfCode(int32_t code);
};

class TiffDataOrganization : public FormatCodecDataOrganization, public TiffProperty {
 public:
  enum Organization : int32_t { kOneStrip = 0, kTiles = 1, kStrips = 2 };
  TiffDataOrganization(int32_t organization, int32_t bitsPerPixel, int32_t tileWidth,
                       int32_t tileLength, int32_t rowsPerStrip);
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF* tif) const override;

  int32_t organization() const { return value(); }
  // Refuses tiles for 16 bits per pixel.
  bool setOrganization(int32_t organization);
  // A positive multiple of 16; tiles become square.
  bool setTileSize(int32_t width, int32_t length);
  bool setRowsPerStrip(int32_t rows);
  int32_t tileWidth() const { return tileWidth_ >= 1 && tileLength_ >= 1 ? tileWidth_ : defaultTile_; }
  int32_t tileLength() const { return tileWidth_ >= 1 && tileLength_ >= 1 ? tileLength_ : defaultTile_; }
  int32_t rowsPerStrip() const { return rowsPerStrip_ > 0 ? rowsPerStrip_ : defaultRows_; }
  void setDefaults(int32_t tile, int32_t rows) {
    defaultTile_ = tile;
    defaultRows_ = rows;
  }

 private:
  int32_t bitsPerPixel_;
  int32_t tileWidth_, tileLength_, rowsPerStrip_;
  int32_t defaultTile_ = 256, defaultRows_ = 1;
};

// An exclusive set of named choices for one tag (photometric, fill order).
class TiffTagChoice : public FormatCodecExclusivePropertySetInterface, public TiffProperty {
 public:
  TiffTagChoice(int32_t nameId, uint16_t tag, int32_t firstChoiceId, int32_t secondChoiceId,
                int32_t selected);
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF* tif) const override;
  uint16_t tag() const { return tag_; }

 private:
  uint16_t tag_;
};

class TiffPhotometricInterpretation : public TiffTagChoice {
 public:
  explicit TiffPhotometricInterpretation(int32_t selected);  // 0 min-is-white, 1 min-is-black
  FormatCodecPropertyInterface* clone() const override;
};

class TiffFillOrder : public TiffTagChoice {
 public:
  explicit TiffFillOrder(int32_t selected);
  FormatCodecPropertyInterface* clone() const override;
};

// A text tag (0 for the byte-order text, which writes nothing).
class TiffText : public FormatCodecStringProperty, public TiffProperty {
 public:
  TiffText(int32_t nameId, uint32_t tag, const StringBuffer& text);
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF* tif) const override;
  uint32_t tag() const { return tag_; }

 private:
  uint32_t tag_;
};

class TiffGrayResponseCurve : public FormatCodecPropertyInterface, public TiffProperty {
 public:
  TiffGrayResponseCurve(std::vector<uint16_t> values, int32_t divisor);
  FormatCodecPropertyInterface* clone() const override;
  // libtiff keeps no gray response curve: nothing can be written.
  bool writeTags(TIFF* tif) const override;
  int32_t numValues() const { return static_cast<int32_t>(values_.size()); }
  double value(int32_t index) const;
  int32_t divisor() const { return divisor_; }

 private:
  std::vector<uint16_t> values_;
  int32_t divisor_;
};

class TiffSampleRange : public FormatCodecInclusivePropertySetInterface, public TiffProperty {
 public:
  TiffSampleRange(int32_t minimum, int32_t maximum);
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF* tif) const override;
  int32_t minimum() const;
  int32_t maximum() const;
};

class TiffSampleFormatProperty : public FormatCodecSampleFormatProperty, public TiffProperty {
 public:
  explicit TiffSampleFormatProperty(int32_t value);
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF* tif) const override;
};

class TiffAssociation : public FormatCodecAssociation, public TiffProperty {
 public:
  // 0 reduced-resolution version, 1 page, 2 transparency mask, 3 other.
  explicit TiffAssociation(int32_t value);
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF* tif) const override;
};

class TiffPageInformation : public FormatCodecInclusivePropertySetInterface, public TiffProperty {
 public:
  TiffPageInformation(const StringBuffer& document, const StringBuffer& page, int32_t number,
                      int32_t count, double x, double y);
  FormatCodecPropertyInterface* clone() const override;
  bool writeTags(TIFF*) const override { return true; }
};

}  // namespace Tessa

namespace Tessa {

// A private tag's values as libtiff stores them (each value of the
// field's storage size), named "$TIFF_Private_Tag#NNNNN".
class TiffPrivateTag : public FormatCodecPropertyInterface, public TiffProperty {
 public:
  TiffPrivateTag(uint32_t tag, int32_t dataType, uint32_t count, int32_t valueSize,
                 std::vector<uint8_t> bytes);
  FormatCodecPropertyInterface* clone() const override;
  // A tag libtiff knows keeps its registered layout: written in it, or
  // refused when the values do not fit it. Unknown tags are registered on
  // the handle first.
  bool writeTags(TIFF* tif) const override;

  // The tag of the current directory, for custom fields (anonymous or
  // numbered 32768 and up); null otherwise.
  static TiffPrivateTag* read(TIFF* tif, uint32_t tag);

  uint32_t tag() const { return tag_; }
  int32_t dataType() const { return dataType_; }
  uint32_t count() const { return count_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  uint32_t tag_;
  int32_t dataType_;
  uint32_t count_;
  int32_t valueSize_;
  std::vector<uint8_t> bytes_;
};

}  // namespace Tessa
