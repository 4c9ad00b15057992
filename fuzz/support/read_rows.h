#pragma once
// Reads a row iterator's rows up to a byte budget, and only when one row is
// at most `largestRow` bytes, so that a huge declared size (which a short
// file delivers as blank rows) neither slows the run nor meets the fuzzer's
// memory limit with buffers the library allows.

#include <cstdint>

#include "tessa/codec/read_interfaces.h"
#include "tessa/rows/data_buffer.h"

namespace zelfuzz {

inline void readRowsWithinBudget(Tessa::RowIteratorInterface& rows, int64_t budget = 256 << 10,
                                 int32_t largestRow = 4 << 20) {
    if (rows.rowBytes() > largestRow)
        return;
    Tessa::DataBuffer buffer(rows.rowBytes() > 0 ? rows.rowBytes() : 1);
    rows.start();
    for (int32_t r = 0; r < rows.numRows() && budget > 0; ++r) {
        rows.copyRow(buffer);
        rows.next();
        budget -= rows.rowBytes() + 64;
    }
    rows.finish();
}

}  // namespace zelfuzz
