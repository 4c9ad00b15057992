#pragma once

// Row iterators that feed codec writers: over a row provider, and over a
// platform bitmap.

#include <cstdint>
#include <memory>

#include "tessa/codec/read_interfaces.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/rows/row_provider.h"
#include "zelplatform/bitmap.h"

namespace zeltool {

// Hands out a provider's rows in order; owns the provider.
class ProviderRowIterator : public Tessa::RowIteratorInterface {
public:
    explicit ProviderRowIterator(std::unique_ptr<Tessa::RowProviderInterface> provider);
    int32_t rowBytes() const override;
    void copyRow(Tessa::DataBuffer& buffer) override;
    bool next() override;
    int32_t numRows() const override { return size_.height; }
    int32_t numColumns() const override { return size_.width; }
    void start() override;
    void finish() override {}

private:
    std::unique_ptr<Tessa::RowProviderInterface> provider_;
    Tessa::Size size_;
    Tessa::DataBuffer row_;
};

// A bitmap's rows as RGB pixels (red, green, blue, 255), top row first.
class BitmapRowIterator : public Tessa::RowIteratorInterface {
public:
    explicit BitmapRowIterator(const zelplatform::Bitmap& bitmap);
    int32_t rowBytes() const override { return 4 * width_; }
    void copyRow(Tessa::DataBuffer& buffer) override;
    bool next() override;
    int32_t numRows() const override { return height_; }
    int32_t numColumns() const override { return width_; }
    void start() override;
    void finish() override {}

private:
    void load();
    const zelplatform::Bitmap& bitmap_;
    int32_t width_;
    int32_t height_;
    int32_t row_ = 0;
    std::unique_ptr<zelplatform::Colour[]> colours_;
};

}  // namespace zeltool
