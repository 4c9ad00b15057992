#pragma once

// Facts of an image file that only its format knows (header layout,
// planes, colour table), and why a format refuses a file's variant.

#include <string>
#include <utility>
#include <vector>

#include "tessa/codec/format_codec.h"

namespace zeltool {

// (label, value) pairs in the order they are shown; empty for formats
// without any.
using ImageDetails = std::vector<std::pair<std::string, std::string>>;
ImageDetails FormatDetails(const Tessa::ImageFormatCodec& codec, const std::string& path);

// The variant that makes the codec refuse the file ("compression 1,
// run-length, 8 bits"), or empty when the codec does not say.
std::string UnsupportedVariant(const Tessa::ImageFormatCodec& codec, const std::string& path);

}  // namespace zeltool
