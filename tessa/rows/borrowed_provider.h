#pragma once
// Forwards every call to a provider it does not own, so that a filter
// (which owns its inputs) can read from a provider its caller keeps.

#include "tessa/rows/row_provider.h"

namespace Tessa {

class BorrowedProvider : public RowProviderInterface {
 public:
  explicit BorrowedProvider(RowProviderInterface& inner) : inner_(inner) {}
  int32_t getNextRow(DataBuffer& buffer) override { return inner_.getNextRow(buffer); }
  int32_t rowsRemaining() const override { return inner_.rowsRemaining(); }
  void getSize(Size& out) const override { inner_.getSize(out); }
  const DataModel& dataModel() const override { return inner_.dataModel(); }
  bool hasRowSpans() const override { return inner_.hasRowSpans(); }
  bool nextRowSpan(int32_t& first, int32_t& count) override { return inner_.nextRowSpan(first, count); }
  void resetRowSpans() override { inner_.resetRowSpans(); }
  int32_t numRowSpans() const override { return inner_.numRowSpans(); }
  int32_t bytesPerRow() const override { return inner_.bytesPerRow(); }
  bool isValid() const override { return inner_.isValid(); }

 private:
  RowProviderInterface& inner_;
};

}  // namespace Tessa
