#pragma once
// Correlations place an image on the ground: the lower-left corner, the
// ground size of a pixel along the bottom and left edges, and the rotation
// of the bottom edge. They travel as properties of type 7. External
// correlations live in companion files next to the image (world, tab and
// resource files); they are told the image size and then read, or told
// the size and bits used and then write.

#include <cstdint>
#include <string>
#include <vector>

#include "tessa/codec/property.h"

namespace Tessa {

class CompanionFileLocator;
class ImageFormatCodec;

class FormatCodecCorrelation : public FormatCodecPropertyInterface {
 public:
  explicit FormatCodecCorrelation(const StringBuffer& name = StringBuffer());
  FormatCodecPropertyInterface* clone() const override;

  virtual void getOrigin(double& x, double& y, double& z) const;
  virtual void setOrigin(double x, double y, double z);
  virtual void getUnitFactors(double& fx, double& fy) const;
  virtual void setUnitFactors(double fx, double fy);
  virtual double rotation() const;
  // Taken into [0, 2 pi).
  virtual void setRotation(double radians);
  virtual void getPixelSizes(double& ux, double& uy) const;
  virtual void setPixelSizes(double ux, double uy);
  virtual int32_t kind() const;
  virtual void setKind(int32_t kind);
  virtual int32_t reserved() const;  // 0
  virtual StringBuffer describe() const;  // empty text
  virtual bool isValid() const;

  void setValid(bool valid) { valid_ = valid; }
  const uint8_t* colour() const { return colour_; }
  void setColour(const uint8_t rgba[4]);
  // Copies the placement (not the kind of object) of another correlation.
  void copyPlacement(const FormatCodecCorrelation& other);

 private:
  double x_ = 0, y_ = 0, z_ = 0;
  double fx_ = 1.0, fy_ = 1.0;
  double rotation_ = 0;
  double ux_ = 0, uy_ = 0;
  int32_t kind_ = 0;
  uint8_t colour_[4] = {0, 0, 0, 0};
  bool valid_ = false;
};

class FormatCodecExternalCorrelation : public FormatCodecCorrelation {
 public:
  FormatCodecCorrelation* asCorrelation() { return this; }
  virtual const FileSpecifier& companionFile() const;
  virtual void setCompanionFile(const FileSpecifier& file);
  virtual const FileSpecifier& imageFile() const;
  virtual void setImageFile(const FileSpecifier& file);
  // Reads the companion file and computes the placement; false (and
  // invalid) when it is missing or unusable.
  virtual bool read() = 0;
  // Writes the companion file beside the image; raises FileIOException
  // code 5 when it cannot be created or written.
  virtual void write() = 0;
  virtual void setImageSize(int32_t height, int32_t width);
  virtual void setBitsUsed(int32_t bits);

  // The image density, where its format knows one. It is carried with the
  // placement; the companion files in use do not depend on it.
  enum DensityUnit : int32_t { kDensityNoUnit = 0, kDensityPerCentimetre = 2, kDensityPerInch = 5 };
  void setDensity(double horizontal, double vertical, int32_t unit);
  void getDensity(double& horizontal, double& vertical, int32_t& unit) const;

  // Points the correlation at a new image: its companion file becomes the
  // one written beside that image.
  void retarget(const FileSpecifier& image);
  // The name of the companion file written beside `image`.
  virtual std::string writeName(const std::string& imagePath) const = 0;

 protected:
  FormatCodecExternalCorrelation(const FileSpecifier& image, const char* extension, const char* name);
  int32_t height_ = 0, width_ = 0, bitsUsed_ = 0;
  double horizontalDensity_ = 0, verticalDensity_ = 0;
  int32_t densityUnit_ = kDensityNoUnit;
  std::string extension_;

 private:
  FileSpecifier companion_;
  FileSpecifier image_;
};

class FormatCodecWorldCorrelation : public FormatCodecExternalCorrelation {
 public:
  explicit FormatCodecWorldCorrelation(const FileSpecifier& image);
  FormatCodecPropertyInterface* clone() const override;
  bool read() override;
  void write() override;
  std::string writeName(const std::string& imagePath) const override;
  // The six lines of a world file for this placement.
  std::string text() const;
};

class FormatCodecTabCorrelation : public FormatCodecExternalCorrelation {
 public:
  explicit FormatCodecTabCorrelation(const FileSpecifier& image);
  FormatCodecPropertyInterface* clone() const override;
  bool read() override;
  void write() override {}
  std::string writeName(const std::string& imagePath) const override;
};

class FormatCodecResourceCorrelation : public FormatCodecExternalCorrelation {
 public:
  explicit FormatCodecResourceCorrelation(const FileSpecifier& image);
  FormatCodecPropertyInterface* clone() const override;
  bool read() override;
  void write() override;
  std::string writeName(const std::string& imagePath) const override;
};

// The companion correlations of an image: for reading a world, a resource
// and a tab correlation, for writing a world and a resource correlation.
class CorrelationPropertySetIterator : public FormatCodecPropertySetIterator {
 public:
  enum Mode : int32_t { kReading = 0, kWriting = 1 };
  CorrelationPropertySetIterator(Mode mode, const ImageFormatCodec* codec, const FileSpecifier& image,
                                 CompanionFileLocator* locator);
  // Tells every external correlation the image size and lets it read its
  // file; answers whether any became valid.
  bool readAll(int32_t height, int32_t width);
  // The same, telling the image density (unit codes of
  // FormatCodecExternalCorrelation::DensityUnit) first.
  bool readAll(int32_t height, int32_t width, double horizontalDensity, double verticalDensity,
               int32_t densityUnit);
  // Appends copies of the valid correlations to `set`.
  void addValidTo(FormatCodecPropertySetIterator& set) const;
  // The first valid correlation, or null (owned by the set).
  FormatCodecCorrelation* firstValid() const;
};

// A companion-file correlation carrying the placement of `property`, to be
// written beside an output image: a copy of an external correlation, a
// world correlation for any other kind. Null when `property` is no valid
// correlation.
FormatCodecExternalCorrelation* companionForWriting(const FormatCodecPropertyInterface& property);

// The companion files one image write has put beside its image, so that a
// write that fails later can take them all back.
class CompanionFilesWritten {
 public:
  void add(const std::string& path);
  // Removes every file recorded and forgets them.
  void removeAll();
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
};

// Writes the companion file of every valid external correlation of `set`
// beside `image`, for an image of that size and bits used, recording each
// in `written` when given. Raises (or passes on) FileIOException code 5
// for the first file that cannot be written, and when `image` is no local
// path; the files this call wrote before it, and those in `written`, are
// removed first.
void writeCompanionFiles(const FormatCodecPropertySetIterator& set, const FileSpecifier& image,
                         int32_t height, int32_t width, int32_t bitsUsed,
                         CompanionFilesWritten* written = nullptr);

// Candidate companion files of `imagePath` for a kind ("WLD", "TAB",
// "RES"), in the order they are tried.
std::vector<std::string> companionCandidates(const std::string& imagePath, const std::string& kind);

}  // namespace Tessa
