#pragma once
// Reading helpers shared by the JPEG codec's tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tessa/rows/row_provider.h"

namespace JfifTest {

// Reads every row of a provider; each row holds rowBytes bytes.
std::vector<std::vector<uint8_t>> readRows(Tessa::RowProviderInterface& rows, int32_t rowBytes);

}  // namespace JfifTest
