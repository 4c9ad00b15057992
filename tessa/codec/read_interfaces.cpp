/*
 * Gives the reading and writing interfaces their destructors and default answers, and does the
 * clamping for RowRegion. getFileSpecifier() copies what a codec's fileSpecifier() returns, so a
 * codec overrides just the latter. RowRegion starts as the whole image, and its setters pull
 * positions into range.
 */
#include "tessa/codec/read_interfaces.h"

#include <algorithm>

#include "tessa/codec/write_interfaces.h"

namespace Tessa {

ReadImageFileInterface::~ReadImageFileInterface() = default;
bool ReadImageFileInterface::readFileFlag() const { return true; }
FileSpecifier ReadImageFileInterface::getFileSpecifier() const { return fileSpecifier(); }

ReadImageFileFrameInterface::~ReadImageFileFrameInterface() = default;
int32_t ReadImageFileFrameInterface::frameSpecificValue() const { return 0; }
void* ReadImageFileFrameInterface::frameSpecificPointer() const { return nullptr; }

RowIteratorInterface::~RowIteratorInterface() = default;
SubSamplingInterface::~SubSamplingInterface() = default;
DirectTileReadInterface::~DirectTileReadInterface() = default;

RowRegion::RowRegion(int32_t rows, int32_t columns) : rows_(rows), columns_(columns) { reset(); }

void RowRegion::reset() {
  firstRow_ = 0;
  firstColumn_ = 0;
  lastRow_ = std::max(rows_ - 1, 0);
  lastColumn_ = std::max(columns_ - 1, 0);
}

void RowRegion::setFirst(int32_t row, int32_t column) {
  // The inner max keeps the upper bound at 0 for an image without rows; std::clamp is undefined
  // when its upper bound is below its lower one.
  firstRow_ = std::clamp(row, 0, std::max(rows_ - 1, 0));
  firstColumn_ = std::clamp(column, 0, std::max(columns_ - 1, 0));
}

void RowRegion::setLast(int32_t row, int32_t column) {
  // The last row is not tied to the first: first 5 and last 2 are both kept, and numRows() then
  // answers 0.
  lastRow_ = std::clamp(row, 0, std::max(rows_ - 1, 0));
  lastColumn_ = std::clamp(column, 0, std::max(columns_ - 1, 0));
}

WriteImageFileInterface::~WriteImageFileInterface() = default;
bool WriteImageFileInterface::writeFileFlag() const { return true; }
FileSpecifier WriteImageFileInterface::getFileSpecifier() const { return fileSpecifier(); }
WriteImageFileFrameInterface::~WriteImageFileFrameInterface() = default;

}  // namespace Tessa
