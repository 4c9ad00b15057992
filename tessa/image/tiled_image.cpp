/*
 * Holds an image as square tiles, of which only as many sit in memory as the session's budget
 * granted; the rest wait in the page volume, in the source file or as plain clear colour. Setting
 * up fixes the tile grid and obtains the slots; pixels then arrive from a row provider at once or,
 * for some descriptors, from the file tile by tile. Reads and pixel writes go through tileMemory,
 * which brings the wanted tile into a slot and may push another out. A row pointer is therefore
 * good only until a different tile is asked for. Slots and pages belong to the session and are
 * given back only while that same session lives.
 */
#include "tessa/image/tiled_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "tessa/codec/read_interfaces.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/image/paging_system.h"
#include "tessa/image/pixel_ops.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/host_objects.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"
#include "tessa/support/checked.h"

namespace Tessa {

namespace {

// The exception is thrown as a pointer, so a handler has to catch a pointer type.
[[noreturn]] void constructionFailure(int32_t code) {
  throw new ImageConstructionException(code, ExceptionText::kImageConstruct);
}

// Reads a region of a tiled image, top row first.
class TiledImageRowProvider : public RowProviderInterface {
 public:
  // Keeps a reference to the image, which must outlive the provider, but its own copy of the
  // model, so a later setDataModel on the image does not pull it away.
  TiledImageRowProvider(TiledImage& image, const Point& origin, const Size& size)
      : image_(image), origin_(origin), size_(size), model_(image.dataModel().clone()),
        bytesPerRow_(model_->rowBytes(size.width)) {}

  int32_t getNextRow(DataBuffer& buffer) override {
    if (next_ >= size_.height) return 0;
    if (buffer.size() < bytesPerRow_) throw new ImageFilterException(5, "Row buffer too small");
    const int32_t edge = image_.tileEdge();
    const int32_t y = origin_.y + next_;
    const int32_t bpp = model_->bitsPerPixel();
    int64_t x = origin_.x;
    const int64_t end = int64_t(origin_.x) + size_.width;
    // Cuts the row at tile borders. With edge 64, origin x 100 and width 100, the pieces are 28
    // pixels from column 1 (starting at 36), 64 from column 2 and 8 from column 3. Each piece is
    // copied before the next tileRow call, which may reuse the slot.
    while (x < end) {
      int32_t column = static_cast<int32_t>(x / edge);
      int64_t inTile = x % edge;
      int64_t count = std::min<int64_t>(edge - inTile, end - x);
      const uint8_t* src = image_.tileRow(column, y / edge, y % edge);
      copyPixels(src, inTile, buffer.data(), x - origin_.x, count, bpp);
      x += count;
    }
    // Advanced only after the whole row is copied, so a tile that fails to load leaves the row
    // uncounted.
    ++next_;
    return 1;
  }
  int32_t rowsRemaining() const override { return size_.height - next_; }
  void getSize(Size& out) const override { out = size_; }
  const DataModel& dataModel() const override { return *model_; }
  bool hasRowSpans() const override { return false; }
  bool nextRowSpan(int32_t& first, int32_t& count) override {
    first = 0;
    count = size_.width;
    return true;
  }
  // The one span is the full width and keeps no position, so there is nothing to rewind.
  void resetRowSpans() override {}
  int32_t numRowSpans() const override { return 1; }
  int32_t bytesPerRow() const override { return bytesPerRow_; }
  bool isValid() const override { return true; }

 private:
  TiledImage& image_;
  Point origin_;
  Size size_;
  std::unique_ptr<DataModel> model_;
  int32_t bytesPerRow_;
  int32_t next_ = 0;
};

}  // namespace

// Ownership is taken before anything can raise, so the provider is deleted on every path. An
// orientation outside 0..7 is treated as 0. Codes 4 to 7 swap the sides: 200 x 100 stored pixels
// with code 6 make an image of 100 x 200.
TiledImage::TiledImage(RowProviderInterface* provider, int32_t orientation, int32_t tileSizeClass) {
  std::unique_ptr<RowProviderInterface> owned(provider);
  if (!owned) constructionFailure(kBadImageSize);
  if (orientation < 0 || orientation > 7) orientation = 0;
  Size in = owned->size();
  Size out = orientation >= 4 ? Size{in.height, in.width} : in;
  try {
    setUp(out, owned->dataModel(), tileSizeClass, orientation >= 4);
    fill(*owned, orientation);
  } catch (...) {
    // A constructor that raises never reaches the destructor, so the slots and pages taken so far
    // must be returned here.
    releaseResources();
    throw;
  }
}

// Chooses between tiles on demand and reading all rows now. The on-demand branch needs a live
// session and a descriptor that is not from a stream.
TiledImage::TiledImage(FileReadDescriptor& descriptor) {
  try {
    TESSASession* session = TESSASession::instance();
    auto* imp = dynamic_cast<FileReadDescriptorImp*>(&descriptor.rep());
    if (session && imp && !imp->isFromStream()) {
      const Size size = descriptor.size();
      const DataModel& model = descriptor.dataModel();
      auto* tiles = dynamic_cast<DirectTileReadInterface*>(&imp->frame());
      const int32_t edge = 64 << model.tileSizeClass();
      // Direct reads come first and need the file's tile edge to equal the edge setUp will derive
      // from the same model, because readTile fills one whole slot. Delay loading needs more than
      // 0x100000 pixels: 1024 x 1024 is still read at once, 1025 x 1024 may be delayed.
      if (session->isDirectTileReadEnabled() && imp->supportsAccess(1) && tiles &&
          tiles->tileSize() == edge)
        source_ = Source::kDirectTiles;
      else if (session->delayLoadMode() != 2 && int64_t(size.width) * size.height > 0x100000 &&
               imp->supportsAccess(3))
        source_ = Source::kDelayLoad;
      if (source_ != Source::kRows) {
        setUp(size, model, kDefaultTileClass, false);
        // Marks the tiles as unread, so that tileMemory goes to the file and not to the clear
        // colour.
        for (Tile& t : tiles_) t.inFile = true;
        // Tiles are read after this constructor returns, so the image needs a descriptor of its
        // own.
        file_ = std::make_unique<FileReadDescriptor>(descriptor);
        int32_t retention = session->descriptorRetention();
        if (retention == 0 || (retention == 2 && file_->accessKind() != 2)) file_->close();
        return;
      }
    }
    std::unique_ptr<RowProviderInterface> rows(descriptor.createRowProvider());
    setUp(rows->size(), rows->dataModel(), kDefaultTileClass, false);
    fill(*rows, 0);
  } catch (...) {
    releaseResources();
    throw;
  }
}

// Called from tileMemory with a zeroed slot; whatever lies beyond the image's right or bottom edge
// stays zero.
void TiledImage::loadFromFile(int64_t index, uint8_t* memory) {
  // Tiles come from the file once each: the monitor counts them.
  if (ProgressMonitor* monitor = session_ ? session_->progressMonitor() : nullptr)
    monitor->progress(static_cast<int32_t>(std::min<int64_t>(++tilesLoaded_, INT32_MAX)),
                      static_cast<int32_t>(std::min<int64_t>(tiles_.size(), INT32_MAX)));
  auto& imp = dynamic_cast<FileReadDescriptorImp&>(file_->rep());
  const int32_t column = static_cast<int32_t>(index % tilesAcross_);
  const int32_t row = static_cast<int32_t>(index / tilesAcross_);
  if (source_ == Source::kDirectTiles) {
    auto* tiles = dynamic_cast<DirectTileReadInterface*>(&imp.frame());
    StaticBuffer buffer(memory, tileBytes_);
    if (!tiles || !tiles->readTile(row, column, buffer))
      throw new ImageException(5, "TiledImage: a tile could not be read from the file");
    return;
  }
  // Delay-loaded: the tile's part of the frame through a region provider.
  Point origin{column * edge_, row * edge_};
  // Tiles on the right and bottom edges are cut to the image. With width 130 and edge 64, column 2
  // starts at x 128 and is 2 pixels wide.
  Size part{std::min(edge_, width_ - origin.x), std::min(edge_, height_ - origin.y)};
  std::unique_ptr<RowProviderInterface> rows(imp.createRowProvider(origin, part));
  DataBuffer buffer(rows->bytesPerRow());
  for (int32_t y = 0; y < part.height && rows->rowsRemaining() > 0; ++y) {
    rows->getNextRow(buffer);
    // Rows are spaced by the tile's own row size, which can be larger than the provider's for a
    // cut tile.
    copyPixels(buffer.data(), 0, memory + int64_t(y) * tileRowBytes_, 0, part.width, model_->bitsPerPixel());
  }
}

// Checks and computes the whole layout before asking for memory. Once session_ is set,
// releaseResources can clean up after a failure at a later step; before that it has nothing to
// return.
void TiledImage::setUp(const Size& size, const DataModel& model, int32_t sizeClass,
                       bool fillsColumns) {
  if (sizeClass == 5 || sizeClass == 6) sizeClass = model.tileSizeClass();
  if (!model.isTileSizeClassAllowed(sizeClass)) constructionFailure(0);
  if (size.width < 1 || size.height < 1) constructionFailure(kBadImageSize);
  session_ = TESSASession::instance();
  if (!session_) throw new SystemException(2, ExceptionText::kInvalidPageVolume);
  // Remembered with the pointer, because a later session could be created at the same address.
  generation_ = session_->generation();
  session_->pageVolume();  // raises without a page volume

  width_ = size.width;
  height_ = size.height;
  model_.reset(model.clone());
  clear_ = defaultClearColor(*model_);
  edge_ = 64 << sizeClass;
  tileRowBytes_ = model_->rowBytes(edge_);
  int64_t tileBytes = 0, count = 0, total = 0;
  // Rounds up in 64 bits, as width plus edge could pass the 32-bit range. Width 130 with edge 64
  // gives 193 / 64 = 3 tiles.
  tilesAcross_ = static_cast<int32_t>((int64_t(width_) + edge_ - 1) / edge_);
  tilesDown_ = static_cast<int32_t>((int64_t(height_) + edge_ - 1) / edge_);
  // The products are checked step by step, so none can overflow unnoticed before it is compared
  // with its bound.
  if (!checkedMul(tileRowBytes_, edge_, tileBytes) || !fitsInt32(tileBytes) ||
      !checkedMul(tilesAcross_, tilesDown_, count) || count > kMaxTiles ||
      !checkedMul(count, tileBytes, total) || total > kMaxImageBytes)
    constructionFailure(kImageTooLarge);
  tileBytes_ = static_cast<int32_t>(tileBytes);
  tiles_.resize(static_cast<size_t>(count));

  // Ask for the tiles that fit what is left of the budget, but at least
  // one band of tiles (a row of them, or a column when stored rows become
  // columns), so that filling does not page every tile once per row. The
  // budget may grant fewer.
  JobManager& budget = session_->jobManager();
  const int64_t unitBytes = int64_t(WindowsJobManager::kUnitKiB) * 1024;
  int64_t freeBytes = std::max<int64_t>(budget.limitUnits() - budget.unitsInUse(), 0) * unitBytes;
  int64_t band = std::min<int64_t>(fillsColumns ? tilesDown_ : tilesAcross_, kMaxBandBytes / tileBytes_);
  // With 1 MiB free, 16 KiB tiles and 100 tiles across, 64 would fit but the band asks for 100.
  // The band itself is capped at 64 MiB, here 4096 tiles, and the clamp keeps the request between
  // one tile and the whole image.
  int64_t wanted = std::clamp<int64_t>(std::max(freeBytes / tileBytes_, band), 1, count);
  grant_ = budget.grant(static_cast<int32_t>(wanted), tileBytes_);
  // At least one slot is a standing rule: freeSlot divides by the number of blocks and must find
  // one to reuse.
  if (grant_.blocks < 1) constructionFailure(kImageTooLarge);
  slotTile_.assign(static_cast<size_t>(grant_.blocks), -1);
}

TiledImage::~TiledImage() { releaseResources(); }

// Can be called after a partial construction and more than once, since the grant and page handles
// are reset as they are returned.
void TiledImage::releaseResources() {
  file_.reset();
  // After the session ended, its budget and page volume are gone and took
  // this image's memory and pages with them.
  TESSASession* current = TESSASession::instance();
  // session_ is compared before it is used, as it may point to a session that no longer exists.
  if (!session_ || current != session_ || current->generation() != generation_) return;
  if (grant_.blocks > 0) session_->jobManager().release(grant_);
  grant_ = MemoryGrant();
  PagingSystemInterface& pages = session_->pageVolume();
  for (Tile& t : tiles_)
    if (t.page >= 0) pages.release(std::exchange(t.page, -1));
}

uint8_t* TiledImage::slotMemory(int32_t slot) const {
  return grant_.base + static_cast<int64_t>(slot) * tileBytes_;
}

// Empties a slot. The tile is detached only after a successful write, so when the page files are
// full or fail, it stays in its slot and is still marked dirty.
void TiledImage::pageOut(int32_t slot) {
  int64_t index = slotTile_[static_cast<size_t>(slot)];
  if (index < 0) return;
  Tile& t = tiles_[static_cast<size_t>(index)];
  // An unchanged tile needs no write: its contents can be had again from its page, the file or the
  // clear colour.
  if (t.dirty) {
    PagingSystemInterface& pages = session_->pageVolume();
    if (t.page < 0) t.page = pages.allocate(tileBytes_);
    if (t.page < 0) throw new SystemException(4, "TiledImage: no room for a tile in the page files");
    if (!pages.write(t.page, slotMemory(slot), tileBytes_))
      throw new SystemException(5, "TiledImage: a tile could not be written to the page file");
    t.dirty = false;
  }
  t.slot = -1;
  slotTile_[static_cast<size_t>(slot)] = -1;
}

// Takes an empty slot if there is one, else reuses slots in turn. With three slots filled in
// order, the next tiles push out slot 0, then 1, then 2, then 0 again, however recently those
// tiles were read.
int32_t TiledImage::freeSlot() {
  for (int32_t i = 0; i < grant_.blocks; ++i)
    if (slotTile_[static_cast<size_t>(i)] < 0) return i;
  int32_t victim = clock_;
  clock_ = (clock_ + 1) % grant_.blocks;
  pageOut(victim);
  return victim;
}

// Returns the memory of a tile, loading it first if it has no slot. The pointer lasts until
// another tile needs a slot; with a single slot, that is the next different tile.
uint8_t* TiledImage::tileMemory(int64_t index, bool forWriting) {
  Tile& t = tiles_[static_cast<size_t>(index)];
  if (t.slot < 0) {
    int32_t slot = freeSlot();
    uint8_t* memory = slotMemory(slot);
    // The page comes first because it holds changed pixels. A tile with neither page nor file data
    // has never been written, or was cleared, and is made from the clear colour.
    if (t.page >= 0) {
      if (!session_->pageVolume().read(t.page, memory, tileBytes_))
        throw new SystemException(5, "TiledImage: a tile could not be read from the page file");
    } else if (t.inFile) {
      std::memset(memory, 0, static_cast<size_t>(tileBytes_));
      loadFromFile(index, memory);
    } else {
      uint64_t value = pixelValueOf(clear_, *model_);
      if (value == 0)
        std::memset(memory, 0, static_cast<size_t>(tileBytes_));
      else
        for (int32_t y = 0; y < edge_; ++y)
          fillPixels(memory + int64_t(y) * tileRowBytes_, 0, edge_, model_->bitsPerPixel(), value);
    }
    // Linked only once the contents are complete, so a failed read leaves the slot empty and the
    // tile unplaced.
    t.slot = slot;
    slotTile_[static_cast<size_t>(slot)] = index;
  }
  if (forWriting) {
    // A changed tile lives in the page volume from now on.
    t.dirty = true;
    t.inFile = false;
  }
  return slotMemory(t.slot);
}

const uint8_t* TiledImage::tileRow(int32_t column, int32_t row, int32_t y) {
  return tileMemory(int64_t(row) * tilesAcross_ + column, false) + int64_t(y) * tileRowBytes_;
}

// Marks the tile dirty before the caller has written, so the caller should write through the
// pointer before asking for another tile.
uint8_t* TiledImage::writableTileRow(int32_t column, int32_t row, int32_t y) {
  return tileMemory(int64_t(row) * tilesAcross_ + column, true) + int64_t(y) * tileRowBytes_;
}

// Places stored rows upright. Should the provider run out early, the untouched tiles simply show
// the clear colour when they are first read.
void TiledImage::fill(RowProviderInterface& provider, int32_t orientation) {
  const Size in = provider.size();
  const int32_t bpp = model_->bitsPerPixel();
  DataBuffer row(provider.bytesPerRow());
  DataBuffer mirrored;
  const bool mirror = orientation == 1 || orientation == 3;
  if (mirror) mirrored.resize(provider.bytesPerRow());
  ProgressMonitor* monitor = session_ ? session_->progressMonitor() : nullptr;
  if (monitor) monitor->progress(0, in.height);
  for (int32_t i = 0; i < in.height && provider.rowsRemaining() > 0; ++i) {
    provider.getNextRow(row);
    if (monitor) monitor->progress(i + 1, in.height);
    if (orientation < 4) {
      // The stored row becomes one image row, mirrored for codes 1 and 3.
      int32_t y = orientation < 2 ? i : in.height - 1 - i;
      const uint8_t* src = row.data();
      if (mirror) {
        // Done pixel by pixel through a second buffer, since pixels may be single bits. In a row 5
        // wide, pixel 0 goes to 4 and pixel 1 to 3.
        for (int32_t j = 0; j < in.width; ++j)
          setPixel(mirrored.data(), in.width - 1 - j, bpp, getPixel(row.data(), j, bpp));
        src = mirrored.data();
      }
      for (int32_t column = 0; column < tilesAcross_; ++column) {
        int64_t x = int64_t(column) * edge_;
        int64_t count = std::min<int64_t>(edge_, width_ - x);
        // The tile row is looked up again for every stored row, because an earlier tile may have
        // lost its slot meanwhile.
        copyPixels(src, x, writableTileRow(column, y / edge_, y % edge_), 0, count, bpp);
      }
    } else {
      // The stored row becomes one image column: codes 4 and 6 fill from
      // the left, 5 and 7 from the right; 6 and 7 run bottom-up.
      int32_t x = (orientation == 4 || orientation == 6) ? i : width_ - 1 - i;
      bool bottomUp = orientation == 6 || orientation == 7;
      // One stored row touches every tile in a column of the grid, which is why setUp counts
      // tilesDown_ for the band in this case.
      for (int32_t j = 0; j < in.width; ++j) {
        int32_t y = bottomUp ? height_ - 1 - j : j;
        setPixel(writableTileRow(x / edge_, y / edge_, y % edge_), x % edge_, bpp,
                 getPixel(row.data(), j, bpp));
      }
    }
  }
}

// A tile read back keeps its page, so it can be counted here while it also holds a slot.
int64_t TiledImage::numPagedTiles() const {
  return std::count_if(tiles_.begin(), tiles_.end(), [](const Tile& t) { return t.page >= 0; });
}

void TiledImage::getTileSize(int32_t& width, int32_t& height) const { width = height = edge_; }

void TiledImage::getSize(Size& out) const {
  out.width = width_;
  out.height = height_;
}

const DataModel& TiledImage::dataModel() const { return *model_; }
ColorValue TiledImage::clearColor() const { return clear_; }

// Repaints nothing: the new colour shows in tiles that are built from the clear colour after this
// call.
void TiledImage::setClearColor(const ColorValue& colour) {
  if (colour.modelType != model_->modelType()) throw new ImageException(4, "TiledImage::setClearColor");
  clear_ = colour;
}

// Only the description changes. The data type must match because stored pixels and the tile row
// size are left as they are.
void TiledImage::setDataModel(const DataModel& model) {
  if (!model.isDataType(model_->dataType())) throw new ImageException(1, "TiledImage::setDataModel");
  model_.reset(model.clone());
}

RowProviderInterface* TiledImage::createRowProvider(const Point& origin, const Size& size) {
  requireRegionInside(origin, size, Size{width_, height_}, "Image::read: Region Out Of Bounds");
  return new TiledImageRowProvider(*this, origin, size);
}

// Paints no pixels. Tiles lose their pages, slots and link to the file, and tileMemory fills them
// with the clear colour when next used. Changed tiles are dropped without being written.
void TiledImage::clear() {
  PagingSystemInterface& pages = session_->pageVolume();
  for (Tile& t : tiles_) {
    if (t.page >= 0) pages.release(t.page);
    t.page = -1;
    t.dirty = false;
    t.inFile = false;
    t.slot = -1;
  }
  std::fill(slotTile_.begin(), slotTile_.end(), -1);
}

void TiledImage::paste(RowProviderInterface& provider, const Point& origin, bool) {
  // Models that differ are still accepted if their data type is the same; pixel values are then
  // copied as they are, without conversion.
  if (model_->notEquals(provider.dataModel()) &&
      (model_->dataType() != provider.dataModel().dataType()))
    throw new ImageException(1, "TiledImage::paste");
  const int32_t bpp = model_->bitsPerPixel();
  const Size in = provider.size();
  DataBuffer row(provider.bytesPerRow());
  for (int64_t y = origin.y; provider.rowsRemaining() > 0 && y < height_; ++y) {
    provider.getNextRow(row);
    // Rows above the image must still be fetched to move the provider on. With origin y -2, the
    // first two rows are read and dropped, and the third lands on row 0.
    if (y < 0) continue;
    // Skips the columns left of the image: origin x -5 starts at stored pixel 5, which lands on
    // column 0.
    int64_t first = std::max<int64_t>(0, -int64_t(origin.x));
    for (int64_t j = first; j < in.width; ++j) {
      int64_t x = origin.x + j;
      if (x >= width_) break;
      setPixel(writableTileRow(static_cast<int32_t>(x / edge_), static_cast<int32_t>(y / edge_),
                               static_cast<int32_t>(y % edge_)),
               x % edge_, bpp, getPixel(row.data(), j, bpp));
    }
  }
}

// Differs from pageOut in that tiles keep their slots. They are clean afterwards, so pushing them
// out later costs no write unless they change again. If one write fails, the tiles already written
// stay clean and the rest stay dirty.
void TiledImage::flush() {
  for (int32_t slot = 0; slot < grant_.blocks; ++slot) {
    int64_t index = slotTile_[static_cast<size_t>(slot)];
    if (index < 0 || !tiles_[static_cast<size_t>(index)].dirty) continue;
    Tile& t = tiles_[static_cast<size_t>(index)];
    PagingSystemInterface& pages = session_->pageVolume();
    if (t.page < 0) t.page = pages.allocate(tileBytes_);
    if (t.page < 0) throw new SystemException(4, "TiledImage: no room for a tile in the page files");
    if (!pages.write(t.page, slotMemory(slot), tileBytes_))
      throw new SystemException(5, "TiledImage: a tile could not be written to the page file");
    t.dirty = false;
  }
}

}  // namespace Tessa
