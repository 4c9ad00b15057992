#pragma once
// An open TIFF file for reading and its frames. Frame i is the i-th
// directory counted as a frame; every frame and every iterator holds its
// own libtiff handle.

#include <memory>
#include <vector>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/tiff/tiff_handle.h"
#include "tessa/codecs/tiff/tiff_layout.h"

namespace Tessa {

class CompanionFileLocator;
class FormatCodecPropertySetIterator;
class TiffFormatCodec;
class TiffTileSource;
class GeoTiffCorrelation;
class CorrelationPropertySetIterator;

class TiffReadFile : public ReadImageFileInterface {
 public:
  TiffReadFile(TiffFormatCodec* codec, const FileSpecifier& file, CompanionFileLocator* locator);
  ~TiffReadFile() override;
  ImageFormatCodec* codec() const override;
  const FileSpecifier& fileSpecifier() const override { return file_; }
  int32_t numFrames() const override { return static_cast<int32_t>(directories_.size()); }
  ReadImageFileFrameInterface* openFrame(int32_t index) override;

  // The companion-file correlations (null when none was found).
  CorrelationPropertySetIterator* correlations() const { return correlations_.get(); }

 private:
  TiffFormatCodec* codec_;
  FileSpecifier file_;
  int64_t fileSize_ = 0;
  std::vector<tdir_t> directories_;
  std::unique_ptr<CorrelationPropertySetIterator> correlations_;
};

class TiffReadFileFrame : public ReadImageFileFrameInterface,
                          public DirectTileReadInterface,
                          public DecodeDamageInterface {
 public:
  // Null when the directory cannot be opened.
  static TiffReadFileFrame* create(TiffReadFile* file, TiffFormatCodec* codec,
                                   const FileSpecifier& specifier, int64_t fileSize, tdir_t directory,
                                   CorrelationPropertySetIterator* correlations);
  ~TiffReadFileFrame() override;

  bool supportsAccess(int32_t mode) const override;
  int32_t frameSpecificValue() const override { return static_cast<int32_t>(directory_); }
  void getDimensions(int32_t& height, int32_t& width) const override;
  int32_t colourKind() const override { return layout_.colourKind; }
  int32_t dataType() const override { return layout_.dataType; }
  int32_t bitsPerPixel() const override { return layout_.bitsPerPixel; }
  int32_t orientation() const override;
  int32_t paletteCount() const override { return layout_.paletteCount; }
  void getPalette(int32_t count, uint8_t* triples) const override;
  RowIteratorInterface* createRowIterator(const DataModel& model) override;
  FormatCodecPropertySetIterator* properties() const override;
  FormatCodecPropertyInterface* property(const StringBuffer& name) const override;
  FormatCodecPropertyInterface* property(int32_t type) const override;

  int32_t tileSize() const override;
  // Decodes one tile in the frame's row layout: tile length rows of tile
  // width pixels each; false when it cannot be decoded or does not fit.
  bool readTile(int32_t tileRow, int32_t tileColumn, DataBuffer& buffer) override;

  // True once a row or tile of this frame could not be decoded.
  bool isDamaged() const { return damaged_->damaged(); }
  const DecodeDamage& decodeDamage() const override { return *damaged_; }
  const TiffLayout& layout() const { return layout_; }
  TIFF* handle() const { return handle_->get(); }
  bool isTiled() const { return layout_.tiled; }

 private:
  TiffReadFileFrame() = default;
  void buildProperties(FormatCodecPropertySetIterator& set) const;
  void addCorrelations(FormatCodecPropertySetIterator& set) const;

  TiffReadFile* file_ = nullptr;
  TiffFormatCodec* codec_ = nullptr;
  FileSpecifier specifier_;
  int64_t fileSize_ = 0;
  tdir_t directory_ = 0;
  CorrelationPropertySetIterator* correlations_ = nullptr;
  std::unique_ptr<GeoTiffCorrelation> geo_;
  std::unique_ptr<TiffHandle> handle_;
  TiffLayout layout_;
  std::unique_ptr<TiffTileSource> tiles_;
  std::shared_ptr<DecodeDamage> damaged_ = std::make_shared<DecodeDamage>();
};

}  // namespace Tessa
