/*
 * Drains a row provider through one reused buffer, copying the first rowBytes bytes of each row
 * out before the next call overwrites them.
 */
#include "jfif_test_support.h"

#include "tessa/rows/data_buffer.h"

namespace JfifTest {

std::vector<std::vector<uint8_t>> readRows(Tessa::RowProviderInterface& rows, int32_t rowBytes) {
  Tessa::DataBuffer buffer(rows.bytesPerRow());
  std::vector<std::vector<uint8_t>> out;
  while (rows.rowsRemaining() > 0) {
    rows.getNextRow(buffer);
    out.emplace_back(buffer.data(), buffer.data() + rowBytes);
  }
  return out;
}

}  // namespace JfifTest
