#pragma once

// Resource libraries: user-visible texts and pictures by number, kept apart
// from the code so that they can be translated or replaced.

#include "zelplatform/bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zelplatform {

class ResourceLibrary {
public:
    virtual ~ResourceLibrary() = default;

    // String `id`, or an empty string when the library has none.
    virtual std::u16string loadString(std::uint32_t id) const = 0;

    // A new screen-compatible bitmap of picture `id`, owned by the caller, or
    // null when the library has none.
    virtual BitmapPtr loadBitmap(std::uint32_t id) const = 0;
};

// String `id` of the library as UTF-8 text; empty when it has none.
std::string loadStringAsUtf8(const ResourceLibrary& library, std::uint32_t id);

// Reads a resource library in its text form (see resources/README.md).
// Returns null and sets `error` ("line N: ...") when the text is malformed.
std::unique_ptr<ResourceLibrary> parseResourceLibrary(std::string_view text, std::string* error);

// Loads the resource library file at `path`. Returns null and sets `error`
// when the file cannot be read or is malformed.
std::unique_ptr<ResourceLibrary> loadResourceLibrary(const std::string& path, std::string* error);

}  // namespace zelplatform
