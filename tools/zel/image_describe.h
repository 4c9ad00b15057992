#pragma once

// Texts that describe images for people and for scripts.

#include <cstdint>
#include <string>

#include "tessa/codec/property.h"

namespace zeltool {

// "rgb", "palette", "gray", "bitonal" or "data".
const char* ColourKindName(int32_t kind);

// What a property is shown as: its name, or a text chunk's own keyword.
std::string PropertyLabel(const Tessa::FormatCodecPropertyInterface& property);

// A property's value as one line of text, and as a JSON value.
std::string PropertyText(const Tessa::FormatCodecPropertyInterface& property);
std::string PropertyJson(const Tessa::FormatCodecPropertyInterface& property);

// Text from a file as UTF-8: text that is not UTF-8 is taken as Latin-1,
// as PNG text chunks are.
std::string ToUtf8(const std::string& text);

// A JSON string literal.
std::string JsonString(const std::string& text);

}  // namespace zeltool
