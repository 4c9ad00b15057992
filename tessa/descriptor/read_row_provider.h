#pragma once
// A row provider over a codec's row iterator.

#include <cstdint>
#include <memory>

#include "tessa/rows/data_buffer.h"
#include "tessa/rows/row_provider.h"
#include "tessa/rows/row_skipping.h"

namespace Tessa {

class DataModel;
class RowIteratorInterface;

class ReadRowProviderImp : public RowProviderInterface, public RowSkippingInterface {
 public:
  // Takes ownership of `iterator` (also when construction raises), clones
  // `model` and starts the iterator, which decodes the first row. Raises
  // ImageConstructionException for a width or height below 1 or a row
  // too large, before the iterator is started.
  ReadRowProviderImp(RowIteratorInterface* iterator, const DataModel& model);
  ReadRowProviderImp(const ReadRowProviderImp&) = delete;
  ReadRowProviderImp& operator=(const ReadRowProviderImp&) = delete;
  // Finishes the iterator and deletes it.
  ~ReadRowProviderImp() override;

  // Copies the current row and, unless it was the last, advances.
  int32_t getNextRow(DataBuffer& buffer) override;
  // Advances past the current row without copying it.
  void skipNextRow() override;
  int32_t rowsRemaining() const override;
  void getSize(Size& out) const override;
  const DataModel& dataModel() const override;
  bool hasRowSpans() const override;
  bool nextRowSpan(int32_t& first, int32_t& count) override;
  void resetRowSpans() override;
  int32_t numRowSpans() const override;
  int32_t bytesPerRow() const override;
  bool isValid() const override;

 private:
  // Counts the current row as delivered and, unless it was the last,
  // moves the iterator on.
  void advance();

  std::unique_ptr<RowIteratorInterface> iterator_;
  std::unique_ptr<DataModel> model_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bytesPerRow_ = 0;
  int32_t remaining_ = 0;
  bool started_ = false;
  DataBuffer scratch_;  // only for iterators whose rows outgrow the buffer
};

}  // namespace Tessa
