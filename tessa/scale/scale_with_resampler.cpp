/*
 * Builds a chain of row providers that brings an image to a target size, each new stage owning the
 * one before it. The data model is sorted into a kind that selects the filter classes, and plan()
 * splits the change of an axis between a first Scale, a filter and a last Scale. No rows are read
 * here; the work happens when the caller pulls rows from the provider returned. The local chain
 * pointer holds the outermost stage, so every step releases it into the next constructor.
 */
#include "tessa/scale/scale_with_resampler.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "tessa/model/data_model.h"
#include "tessa/scale/resampler.h"
#include "tessa/scale/scale.h"
#include "tessa/scale/x_resampler.h"
#include "tessa/scale/y_resampler.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

namespace {

enum class Kind { kNone, kBitonal, kGray, kRgb, kData16, kFloat32 };

// The colour kind decides first. Colourless data goes by its data type, and signed 16-bit or
// non-float 32-bit samples have no filter.
Kind kindOf(const DataModel& model) {
  switch (model.colourKind()) {
    case kColourBitonal: return Kind::kBitonal;
    case kColourGray: return Kind::kGray;
    case kColourPalette:
    case kColourRgb: return Kind::kRgb;
    case kColourNone: break;
    default: return Kind::kNone;
  }
  switch (model.dataType()) {
    case kDataType8Bit: return Kind::kGray;
    case kDataType16Bit: return model.sampleKind() == kSampleSigned ? Kind::kNone : Kind::kData16;
    case kDataType32Bit: return model.sampleKind() == kSampleFloat ? Kind::kFloat32 : Kind::kNone;
    default: return Kind::kNone;
  }
}

// The pre-scale size and the filtered size along one axis.
void plan(int32_t from, int32_t to, int32_t& pre, int32_t& filtered) {
  double s = static_cast<double>(to) / from;
  pre = from;
  filtered = to;
  if (s > 0.3 && s < 3) {
    pre = to;
  } else if (s < 0.1) {
    // An axis going from 1000 to 50 (s = 0.05) is first cut to 500, and one going to 20 (s = 0.02)
    // to 250, which shortens the contribution lists of the filter.
    pre = from / 2;
    if (s < 0.025) pre = from / 4;
  } else if (s > 15) {
    // Going from 10 to 200 (s = 20) filters up to 100 and leaves the rest to the last Scale.
    filtered = to / 2;
  }
}

// The change is relative to the source: 200 to 219 counts as small, 200 to 220 does not.
bool small(int32_t from, int32_t to) { return std::abs(to - from) / static_cast<double>(from) < 0.1; }

RowProviderInterface* horizontal(Kind kind, RowProviderInterface* in, int32_t width, int32_t code) {
  switch (kind) {
    case Kind::kBitonal: return new BitonalXResampler(in, width, code);
    case Kind::kGray: return new GrayXResampler(in, width, code);
    case Kind::kRgb: return new RgbXResampler(in, width, code);
    case Kind::kData16: return new Data16XResampler(in, width, code);
    case Kind::kFloat32: return new Float32XResampler(in, width, code, 0.0f);
    case Kind::kNone: break;
  }
  return in;
}

RowProviderInterface* vertical(Kind kind, RowProviderInterface* in, int32_t height, int32_t code) {
  switch (kind) {
    // Bitonal shares the gray filter: rows are gray after a horizontal pass, and without one the
    // filter asks for gray input itself.
    case Kind::kBitonal:
    case Kind::kGray: return new GrayYResampler(in, height, code);
    case Kind::kRgb: return new RgbYResampler(in, height, code);
    case Kind::kData16: return new Data16YResampler(in, height, code);
    case Kind::kFloat32: return new Float32YResampler(in, height, code, 0.0f);
    case Kind::kNone: break;
  }
  return in;
}

}  // namespace

RowProviderInterface* scaleWithResampler(RowProviderInterface* input, const Size& target, int32_t code) {
  if (!input) return nullptr;
  // The model is checked before anything takes the input, so a null
  // answer leaves it with the caller.
  Kind kind = kindOf(input->dataModel());
  if (kind == Kind::kNone) return nullptr;
  std::unique_ptr<Resampler> kernel = createResampler(code);
  // From here the input belongs to this function, so it is deleted before raising and the caller
  // must not free it.
  if (!kernel) {
    delete input;
    throw new ImageFilterException(5, "scaleWithResampler");
  }
  std::unique_ptr<RowProviderInterface> chain(input);
  Size from = chain->size();
  int32_t w = target.width, h = target.height;
  // This comes after the kernel check, so an unknown code raises even when the size stays the
  // same.
  if (from == target) return chain.release();
  bool xChange = w != from.width, yChange = h != from.height;
  // Plain scaling also serves sources with fewer positions than the kernel has taps, and targets
  // one pixel wide or high.
  if (from.width < resamplerTaps(code, from.width, w) || from.height < resamplerTaps(code, from.height, h) ||
      w == 1 || h == 1 || (small(from.width, w) && small(from.height, h)))
    return new Scale(chain.release(), target);

  int32_t pw, fw, ph, fh;
  plan(from.width, w, pw, fw);
  plan(from.height, h, ph, fh);
  Size pre{pw, ph};
  if (pre != from) {
    chain.reset(new Scale(chain.release(), pre));
    if (pre == target) return chain.release();
  }
  // A bitonal image always goes horizontal first: its horizontal filter
  // turns it gray for the vertical one.
  bool verticalFirst = kind != Kind::kBitonal && yChange && chain->size().width < fw;
  auto doX = [&] {
    if (xChange && chain->size().width != fw) chain.reset(horizontal(kind, chain.release(), fw, code));
  };
  auto doY = [&] {
    if (yChange && chain->size().height != fh) chain.reset(vertical(kind, chain.release(), fh, code));
  };
  // Going vertical first while the rows are still narrower than the filtered width gives the
  // vertical filter fewer columns to combine.
  if (verticalFirst) {
    doY();
    doX();
  } else {
    doX();
    doY();
  }
  // Besides doubling, this makes up for the halving of an odd target: 201 is filtered to 100 and
  // scaled from there.
  if (chain->size() != target) chain.reset(new Scale(chain.release(), target));
  return chain.release();
}

}  // namespace Tessa
