#pragma once

#include "tessa/tessa_export.h"

// Version records: ",a,b,c,d,0build,Name,tag". The numbers are read with a
// decimal conversion that stops at the next comma.

#include <cstdint>

namespace Tessa {

// Fills the first five numbers of the record; missing numbers read 0.
TESSA_EXPORT void parseVersionRecord(const char* record, int32_t numbers[5]);

// A codec's reported version: the record's third and fourth numbers and
// the build (the first two name the library it was built against).
TESSA_EXPORT void codecVersionFromRecord(const char* record, int32_t& major, int32_t& minor, int32_t& build);

// The version record of the library itself (3, 0, 1, 1, build 589).
extern TESSA_EXPORT const char* const kSessionVersionRecord;

// The codec API version every codec of this library reports; registration
// accepts a codec only when its major number is kCodecApiMajor.
inline constexpr int32_t kCodecApiMajor = 3;
inline constexpr int32_t kCodecApiMinor = 0;

}  // namespace Tessa
