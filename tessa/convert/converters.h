#pragma once
// The colour converters between the four colour models. Each takes
// ownership of its input; its output model and size are set at
// construction. Bit 1 of a bitonal row is black (see data_model.h).

#include "tessa/convert/colour_converter.h"

namespace Tessa {

// RGB -> gray: gray(r, g, b); alpha is dropped.
class RgbToGray : public ColourConverter {
 public:
  explicit RgbToGray(RowProviderInterface* input);
};

// Palette, gray or bitonal -> 32-bit RGB.
class ConvertToRgb : public ColourConverter {
 public:
  explicit ConvertToRgb(RowProviderInterface* input);
};

// Gray -> RGB, palette or bitonal (`targetKind`).
class ConvertGrayTo : public ColourConverter {
 public:
  ConvertGrayTo(RowProviderInterface* input, int32_t targetKind);
};

// RGB, palette or bitonal -> gray.
class ConvertToGray : public ColourConverter {
 public:
  explicit ConvertToGray(RowProviderInterface* input);
};

// Bitonal -> RGB, palette or gray (`targetKind`).
class ConvertBitonalTo : public ColourConverter {
 public:
  ConvertBitonalTo(RowProviderInterface* input, int32_t targetKind);
};

// Gray -> bitonal: levels below 128 become 1 (black).
class GrayToBitonal : public ColourConverter {
 public:
  explicit GrayToBitonal(RowProviderInterface* input);
};

// Palette -> RGB or gray (`targetKind`).
class ConvertPaletteTo : public ColourConverter {
 public:
  ConvertPaletteTo(RowProviderInterface* input, int32_t targetKind);
};

// Gray or bitonal -> palette.
class ConvertToPalette : public ColourConverter {
 public:
  explicit ConvertToPalette(RowProviderInterface* input);
};

}  // namespace Tessa
