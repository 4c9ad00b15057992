/*
 * Feeds rows from an input either through a conversion to the target model or directly. The
 * constructor tries the converting addInput only for a listed promotion and falls back to the
 * plain one when that is refused or was never tried. The row methods then merely forward to
 * input_, and report 0 rows without a connection.
 */
#include "tessa/rows/promote_data_model.h"

#include <memory>

#include "tessa/model/data_model.h"

namespace TessaFilters {

using namespace Tessa;

namespace {

bool isPromotion(int32_t from, int32_t to) {
  switch (from) {
    case kColourPalette: return to == kColourRgb;
    case kColourGray: return to == kColourPalette || to == kColourRgb;
    case kColourBitonal: return to == kColourGray || to == kColourPalette || to == kColourRgb;
    default: return false;
  }
}

}  // namespace

PromoteDataModel::PromoteDataModel(RowProviderInterface* input, const DataModel& target) {
  Size size;
  if (input) {
    size = input->size();
    if (isPromotion(input->dataModel().colourKind(), target.colourKind()))
      valid_ = addInput(input, target);
    if (!valid_) {
      // addInput(input) below takes the provider; one it refused must not
      // be lost either.
      std::unique_ptr<RowProviderInterface> guard(input);
      valid_ = addInput(input);
      if (valid_) guard.release();
    }
  }
  // init also runs without a connection; a null input then gives a size of 0 x 0.
  if (valid_) input_ = this->input(0);
  init(size, target);
}

int32_t PromoteDataModel::getNextRow(DataBuffer& buffer) {
  return valid_ ? input_->getNextRow(buffer) : 0;
}

int32_t PromoteDataModel::rowsRemaining() const { return valid_ ? input_->rowsRemaining() : 0; }

bool PromoteDataModel::isValid() const { return valid_; }

}  // namespace TessaFilters
