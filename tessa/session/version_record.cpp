/*
 * Reads numbers out of comma-separated records by converting the digits after each of the first
 * five commas.
 */
#include "tessa/session/version_record.h"

#include <cstdlib>

namespace Tessa {

const char* const kSessionVersionRecord = ",3,0,1,1,0589,TessaSession,ST";

void parseVersionRecord(const char* record, int32_t numbers[5]) {
  for (int i = 0; i < 5; ++i) numbers[i] = 0;
  if (!record) return;
  const char* p = record;
  for (int i = 0; i < 5; ++i) {
    while (*p && *p != ',') ++p;
    if (!*p) return;
    ++p;
    // Base 10 is fixed so that the padded 0589 reads as 589, not as octal.
    numbers[i] = static_cast<int32_t>(std::strtol(p, nullptr, 10));
  }
}

void codecVersionFromRecord(const char* record, int32_t& major, int32_t& minor, int32_t& build) {
  int32_t n[5];
  parseVersionRecord(record, n);
  major = n[2];
  minor = n[3];
  build = n[4];
}

}  // namespace Tessa
