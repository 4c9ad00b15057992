#pragma once
// An image held in square tiles of 64 x 2^c pixels. Tiles live in memory
// granted by the session's memory budget; when more tiles exist than the
// grant holds, the least recently placed ones are written to the page
// volume and read back when next needed.

#include <cstdint>
#include <memory>
#include <vector>

#include "tessa/image/image_rep.h"
#include "tessa/image/job_manager.h"

namespace Tessa {

class FileReadDescriptor;
class PagingSystemInterface;
class TESSASession;

class TiledImage : public ImageImp {
 public:
  // Tile size classes 5 and 6 stand for the data type's default class.
  static constexpr int32_t kDefaultTileClass = 5;
  // Bounds on what one tiled image may hold, checked before any
  // allocation.
  static constexpr int64_t kMaxTiles = int64_t(1) << 22;
  static constexpr int64_t kMaxImageBytes = int64_t(1) << 36;
  // The most tile memory asked for beyond the budget, for one band.
  static constexpr int64_t kMaxBandBytes = int64_t(64) << 20;

  // Reads every row of `provider` (taking ownership; it is deleted once
  // read, also when construction raises), placing them upright for the
  // orientation code (0..7; 4..7 exchange width and height). Raises
  // ImageConstructionException: 0 for a tile size class the data type does
  // not allow, 2 for a size below 1, 3 when the tiles cannot be had within
  // the bounds or the budget; SystemException when the page volume is
  // missing or full.
  TiledImage(RowProviderInterface* provider, int32_t orientation, int32_t tileSizeClass);
  // The descriptor's current frame. Its tiles are read straight from the
  // file when first needed if direct tile reads are enabled and the frame
  // offers them; else a frame above 1,048,576 pixels whose codec starts
  // rows anywhere is delay-loaded tile by tile (unless the delay-load mode
  // is 2); else every row is read now. An on-demand image keeps its own
  // copy of the descriptor, closed between reads unless the descriptor
  // retention (1) keeps it open.
  explicit TiledImage(FileReadDescriptor& descriptor);
  TiledImage(const TiledImage&) = delete;
  TiledImage& operator=(const TiledImage&) = delete;
  ~TiledImage() override;

  void getTileSize(int32_t& width, int32_t& height) const override;
  void getSize(Size& out) const override;
  const DataModel& dataModel() const override;
  ColorValue clearColor() const override;
  void setClearColor(const ColorValue& colour) override;
  void setDataModel(const DataModel& model) override;
  RowProviderInterface* createRowProvider(const Point& origin, const Size& size) override;
  void clear() override;
  void paste(RowProviderInterface& provider, const Point& origin, bool blend) override;
  // Writes every changed tile in memory to the page volume.
  void flush() override;

  int32_t tileEdge() const { return edge_; }
  int64_t numTiles() const { return static_cast<int64_t>(tiles_.size()); }
  int32_t numTileSlots() const { return grant_.blocks; }
  // Tiles that have a copy in the page volume.
  int64_t numPagedTiles() const;
  // Whether tiles come from the file on demand, and how.
  bool readsTilesDirectly() const { return source_ == Source::kDirectTiles; }
  bool isDelayLoaded() const { return source_ == Source::kDelayLoad; }

  // The pixel row `y` (within the tile) of tile (tileColumn, tileRow).
  const uint8_t* tileRow(int32_t tileColumn, int32_t tileRow, int32_t y);
  uint8_t* writableTileRow(int32_t tileColumn, int32_t tileRow, int32_t y);

 private:
  enum class Source { kRows, kDirectTiles, kDelayLoad };

  struct Tile {
    int32_t slot = -1;
    int64_t page = -1;
    bool dirty = false;
    bool inFile = false;  // still to be read from the file
  };

  void releaseResources();
  void setUp(const Size& size, const DataModel& model, int32_t sizeClass, bool fillsColumns);
  void fill(RowProviderInterface& provider, int32_t orientation);
  uint8_t* tileMemory(int64_t index, bool forWriting);
  int32_t freeSlot();
  void pageOut(int32_t slot);
  uint8_t* slotMemory(int32_t slot) const;
  void loadFromFile(int64_t index, uint8_t* memory);

  TESSASession* session_ = nullptr;
  uint64_t generation_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::unique_ptr<DataModel> model_;
  ColorValue clear_;
  int32_t edge_ = 0;
  int32_t tileRowBytes_ = 0;
  int32_t tileBytes_ = 0;
  int32_t tilesAcross_ = 0;
  int32_t tilesDown_ = 0;
  int64_t tilesLoaded_ = 0;  // from the file, for the progress monitor
  std::vector<Tile> tiles_;
  MemoryGrant grant_;
  std::vector<int64_t> slotTile_;  // tile held by each slot, or -1
  int32_t clock_ = 0;              // next slot to reuse
  Source source_ = Source::kRows;
  std::unique_ptr<FileReadDescriptor> file_;
};

}  // namespace Tessa
