/*
 * Reads, clears and pastes into pixels that stay in the caller's memory. Callers count rows from
 * the top, and rowAddress turns such a row into its place in the bottom-up memory for the row
 * reader, clear and pasteRows alike. A paste first wraps the provider in a converter if the data
 * models differ, then pasteRows either lets the provider write straight into image rows or goes
 * through a row buffer to clip, blend and honour spans. The row reader fetches pixels only when a
 * row is asked for, so it needs the image alive and shows changes made in the meantime.
 */
#include "tessa/image/static_image.h"

#include <algorithm>

#include "tessa/image/pixel_ops.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/borrowed_provider.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"
#include "tessa/support/checked.h"

namespace Tessa {

namespace {

// Reads a region of a static image, top row first.
class StaticImageRowComposer : public RowProviderInterface {
 public:
  // The model is cloned so that a later setDataModel on the image leaves this reader's model
  // alone. bytesPerRow_ is computed from model_ and must stay declared after it, because members
  // are initialised in declaration order.
  StaticImageRowComposer(const StaticImage& image, const Point& origin, const Size& size)
      : image_(image), origin_(origin), size_(size), model_(image.dataModel().clone()),
        bytesPerRow_(model_->rowBytes(size.width)) {}

  int32_t getNextRow(DataBuffer& buffer) override {
    if (next_ >= size_.height) return 0;
    if (buffer.size() < bytesPerRow_) throw new ImageFilterException(5, "Row buffer too small");
    const uint8_t* row = image_.rowAddress(origin_.y + next_);
    // The region's first column lands at column 0 of the buffer; for 1-bit data this can shift the
    // bits within their bytes.
    copyPixels(row, origin_.x, buffer.data(), 0, size_.width, model_->bitsPerPixel());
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
  void resetRowSpans() override {}
  int32_t numRowSpans() const override { return 1; }
  int32_t bytesPerRow() const override { return bytesPerRow_; }
  bool isValid() const override { return true; }

 private:
  const StaticImage& image_;
  Point origin_;
  Size size_;
  std::unique_ptr<DataModel> model_;
  int32_t bytesPerRow_;
  int32_t next_ = 0;
};

// Source-over blending of RGBA pixels onto RGBA pixels.
void blendRgba(const uint8_t* src, uint8_t* dst, int64_t count) {
  for (int64_t i = 0; i < count; ++i, src += 4, dst += 4) {
    uint32_t a = src[3];
    // The formulas below would give the same result for an opaque source; this only skips the
    // arithmetic.
    if (a == 255) {
      std::copy(src, src + 4, dst);
      continue;
    }
    // Adding 127 rounds to the nearest value: source 200 over 100 with alpha 128 gives (25600 +
    // 12700 + 127) / 255 = 150.
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + dst[c] * (255 - a) + 127) / 255);
    // The sum cannot pass 255: alpha 128 over an opaque pixel gives 128 + 127.
    dst[3] = static_cast<uint8_t>(a + (dst[3] * (255 - a) + 127) / 255);
  }
}

}  // namespace

StaticImage::StaticImage(uint8_t* pixels, const Size& size, const DataModel& model,
                         int64_t memoryBytes)
    : pixels_(pixels), width_(size.width), height_(size.height) {
  if (!pixels) throw new ImageConstructionException(7, ExceptionText::kImageConstruct);
  if (size.width < 1 || size.height < 1)
    throw new ImageConstructionException(kBadImageSize, ExceptionText::kImageConstruct);
  // This row length also serves as the distance between rows in memory, so the caller's rows must
  // be laid out with it.
  bytesPerRow_ = model.rowBytes(size.width);
  int64_t total = 0;
  if (!checkedMul(bytesPerRow_, height_, total) || (memoryBytes >= 0 && total > memoryBytes))
    throw new ImageConstructionException(kImageTooLarge, ExceptionText::kImageConstruct);
  model_.reset(model.clone());
  // Only the colour is set here; the caller's pixels stay as they are until clear or paste.
  clear_ = defaultClearColor(*model_);
}

// pixels_ is a plain pointer, so the pixel memory is not freed here.
StaticImage::~StaticImage() = default;

uint8_t* StaticImage::rowAddress(int32_t row) const {
  // With 3 rows of 8 bytes, row 0 starts at byte 16 and row 2 at byte 0. The row is not checked,
  // so callers must keep it within 0 to height_ - 1.
  return pixels_ + static_cast<int64_t>(height_ - 1 - row) * bytesPerRow_;
}

void StaticImage::getTileSize(int32_t& width, int32_t& height) const { width = height = 1; }

void StaticImage::getSize(Size& out) const {
  out.width = width_;
  out.height = height_;
}

const DataModel& StaticImage::dataModel() const { return *model_; }
ColorValue StaticImage::clearColor() const { return clear_; }

void StaticImage::setClearColor(const ColorValue& colour) {
  if (colour.modelType != model_->modelType())
    throw new ImageException(4, "StaticImage::setClearColor");
  clear_ = colour;
}

void StaticImage::setDataModel(const DataModel& model) {
  // The pixels are not converted and bytesPerRow_ is not recomputed, so the new model must have
  // the data type already stored.
  if (!model.isDataType(model_->dataType())) throw new ImageException(1, "StaticImage::setDataModel");
  model_.reset(model.clone());
}

RowProviderInterface* StaticImage::createRowProvider(const Point& origin, const Size& size) {
  Size whole{width_, height_};
  // The region must be checked here, because the reader passes its rows to rowAddress without a
  // test of its own.
  requireRegionInside(origin, size, whole, "Image::read: Region Out Of Bounds");
  return new StaticImageRowComposer(*this, origin, size);
}

void StaticImage::clear() {
  uint64_t value = pixelValueOf(clear_, *model_);
  // Just width_ pixels are filled in each row, so padding bytes at a row's end keep their content.
  for (int32_t r = 0; r < height_; ++r) fillPixels(rowAddress(r), 0, width_, model_->bitsPerPixel(), value);
}

void StaticImage::paste(RowProviderInterface& provider, const Point& origin, bool blend) {
  const DataModel& from = provider.dataModel();
  if (model_->notEquals(from)) {
    const ColorModelInterface* source = colorModelOf(from);
    const ColorModelInterface* target = colorModelOf(*model_);
    // The converter is handed this wrapper rather than the provider itself, which is held here
    // only by reference. If no converter is found, the unique_ptr frees the wrapper as the
    // exception leaves.
    std::unique_ptr<RowProviderInterface> borrowed(new BorrowedProvider(provider));
    std::unique_ptr<RowProviderInterface> converted;
    if (source && target && source->canConvertTo(*model_))
      converted.reset(source->createConverterTo(*model_, borrowed.release()));
    else if (source && target && target->canConvertFrom(from))
      converted.reset(target->createConverterFrom(from, borrowed.release()));
    else
      throw new ImageException(1, "StaticImage::paste");
    pasteRows(*converted, origin, blend);
    return;
  }
  pasteRows(provider, origin, blend);
}

void StaticImage::pasteRows(RowProviderInterface& rows, const Point& origin, bool blend) {
  const DataModel& from = rows.dataModel();
  // A blend request that fails these tests is not an error; the pixels then simply replace those
  // of the image.
  const bool blending = blend && from.colourKind() == kColourRgb && from.bitsUsed() == 32 &&
                        model_->colourKind() == kColourRgb;
  const int32_t providerRowBytes = rows.bytesPerRow();
  const Size size = rows.size();
  int64_t imageRow = origin.y;

  // Direct path: rows land straight in the pixel memory. Only when a
  // provider row cannot spill past the image row it is written into.
  if (origin.x == 0 && !blending && !rows.hasRowSpans() && providerRowBytes <= bytesPerRow_) {
    DataBuffer discard;
    while (rows.rowsRemaining() > 0 && imageRow < height_) {
      // Rows above the image still have to be read, since the provider delivers them in sequence.
      // With origin.y at -2, two rows are discarded and the third becomes image row 0.
      if (imageRow < 0) {
        if (discard.size() < providerRowBytes) discard.resize(providerRowBytes);
        rows.getNextRow(discard);
      } else {
        StaticBuffer target(rowAddress(static_cast<int32_t>(imageRow)), bytesPerRow_);
        rows.getNextRow(target);
      }
      ++imageRow;
    }
    return;
  }

  const int32_t bpp = model_->bitsPerPixel();
  DataBuffer row(providerRowBytes);
  while (rows.rowsRemaining() > 0 && imageRow < height_) {
    rows.getNextRow(row);
    if (imageRow >= 0) {
      uint8_t* target = rowAddress(static_cast<int32_t>(imageRow));
      auto copySpan = [&](int64_t first, int64_t count) {
        // Clip the span to the provider row and to the image's columns.
        first = std::max<int64_t>(first, 0);
        count = std::min<int64_t>(count, int64_t(size.width) - first);
        int64_t dstX = origin.x + first;
        // Columns left of the image are cut off: with origin.x at -3, a span of 10 from column 0
        // becomes 7 pixels from column 3, placed at image column 0.
        if (dstX < 0) {
          first -= dstX;
          count += dstX;
          dstX = 0;
        }
        // A span that starts right of the image makes this count zero or negative, which the next
        // test catches.
        count = std::min<int64_t>(count, width_ - dstX);
        if (count <= 0) return;
        if (blending)
          blendRgba(row.data() + first * 4, target + dstX * 4, count);
        else
          copyPixels(row.data(), first, target, dstX, count, bpp);
      };
      int32_t spans = rows.hasRowSpans() ? rows.numRowSpans() : 0;
      if (spans > 0) {
        int32_t first = 0, count = 0;
        // Columns outside the spans keep their image pixels. The span count limits the loop as
        // well, since a nextRowSpan like StaticImageRowComposer's returns true without end.
        for (int32_t s = 0; s < spans && rows.nextRowSpan(first, count); ++s) copySpan(first, count);
      } else {
        copySpan(0, size.width);
      }
    }
    ++imageRow;
  }
}

}  // namespace Tessa
