#pragma once

// Row iterators that feed codec writers: over a row provider, and over a
// platform bitmap.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tessa/codec/read_interfaces.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/rows/row_provider.h"
#include "zelplatform/bitmap.h"

namespace zeltool {

// Hands out a provider's rows in order; owns the provider. A row the
// provider fails to deliver ends its use: that row and the rest come out
// black, and failure() says where and why, so that the caller decides
// whether a picture cut short is kept.
class ProviderRowIterator : public Tessa::RowIteratorInterface {
public:
    explicit ProviderRowIterator(std::unique_ptr<Tessa::RowProviderInterface> provider);
    // Told (rows done, rows in all) after every row.
    void setProgress(std::function<void(int32_t, int32_t)> progress) { progress_ = std::move(progress); }
    // The rows delivered whole before the provider failed, or -1.
    int32_t failedAfter() const { return failedAfter_; }
    const std::string& failure() const { return failure_; }
    int32_t rowBytes() const override;
    void copyRow(Tessa::DataBuffer& buffer) override;
    bool next() override;
    int32_t numRows() const override { return size_.height; }
    int32_t numColumns() const override { return size_.width; }
    void start() override;
    void finish() override {}

private:
    void fetch();

    std::unique_ptr<Tessa::RowProviderInterface> provider_;
    Tessa::Size size_;
    Tessa::DataBuffer row_;
    int32_t fetched_ = 0;
    int32_t failedAfter_ = -1;
    std::string failure_;
    std::function<void(int32_t, int32_t)> progress_;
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
