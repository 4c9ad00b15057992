#pragma once
// Numbers in companion files are written and read in the C locale,
// whatever the process locale says about decimal separators.

#include <cstdint>
#include <string>

namespace Tessa {

// printf-style formatting in the C locale.
std::string formatInCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));

// sscanf in the C locale; answers the number of fields converted.
int scanInCLocale(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

// Reads a whole companion file of at most `maxBytes` bytes; false when it
// is missing, larger, or unreadable.
bool readSmallFile(const std::string& path, int64_t maxBytes, std::string& out);

// Writes `bytes` to a new file beside `path`, checks it, then renames it
// onto `path`; false (nothing left behind) on any failure. `created`
// tells whether the file could be made at all.
bool writeFileAtomically(const std::string& path, const std::string& bytes, bool& created);

}  // namespace Tessa
