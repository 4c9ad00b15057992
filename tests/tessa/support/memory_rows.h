#pragma once
// A row provider over rows held in memory, for feeding filters and images
// in tests. It can count its own destruction.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tessa/model/data_model.h"
#include "tessa/rows/row_provider.h"

namespace TessaTest {

class MemoryRows : public Tessa::RowProviderInterface {
 public:
  // `rows` hold the pixel bytes of each row in the model's layout.
  MemoryRows(const Tessa::DataModel& model, int32_t width, std::vector<std::vector<uint8_t>> rows,
             int* destroyed = nullptr)
      : model_(model.clone()), width_(width), rows_(std::move(rows)), destroyed_(destroyed) {}
  ~MemoryRows() override {
    if (destroyed_) ++*destroyed_;
  }

  int32_t getNextRow(Tessa::DataBuffer& buffer) override {
    const auto& row = rows_[next_++];
    std::memset(buffer.data(), 0, static_cast<size_t>(bytesPerRow()));
    std::memcpy(buffer.data(), row.data(), row.size());
    return 1;
  }
  int32_t rowsRemaining() const override { return static_cast<int32_t>(rows_.size()) - next_; }
  void getSize(Tessa::Size& out) const override {
    out.width = width_;
    out.height = static_cast<int32_t>(rows_.size());
  }
  const Tessa::DataModel& dataModel() const override { return *model_; }
  bool hasRowSpans() const override { return false; }
  bool nextRowSpan(int32_t& first, int32_t& count) override {
    first = 0;
    count = width_;
    return true;
  }
  void resetRowSpans() override {}
  int32_t numRowSpans() const override { return 1; }
  int32_t bytesPerRow() const override { return model_->rowBytes(width_); }
  bool isValid() const override { return true; }

 private:
  std::unique_ptr<Tessa::DataModel> model_;
  int32_t width_;
  std::vector<std::vector<uint8_t>> rows_;
  int32_t next_ = 0;
  int* destroyed_;
};

// Pulls every row of a provider; each row keeps bytesPerRow() bytes.
inline std::vector<std::vector<uint8_t>> pullRows(Tessa::RowProviderInterface& p) {
  std::vector<std::vector<uint8_t>> out;
  Tessa::DataBuffer buffer(p.bytesPerRow());
  while (p.rowsRemaining() > 0) {
    p.getNextRow(buffer);
    out.emplace_back(buffer.data(), buffer.data() + buffer.size());
  }
  return out;
}

// The bytes of RGBA pixels.
inline std::vector<uint8_t> rgbaBytes(std::initializer_list<Tessa::Rgba> pixels) {
  std::vector<uint8_t> out(pixels.size() * 4);
  size_t i = 0;
  for (Tessa::Rgba p : pixels) Tessa::storeRgba(out.data() + 4 * i++, p);
  return out;
}

// The first `n` bytes of a row.
inline std::vector<uint8_t> head(const std::vector<uint8_t>& row, size_t n) {
  return std::vector<uint8_t>(row.begin(), row.begin() + static_cast<long>(n));
}

}  // namespace TessaTest
