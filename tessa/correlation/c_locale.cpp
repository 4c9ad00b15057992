/*
 * Formats and scans numbers under a C-locale scope held for the whole call, and passes whole-file
 * reads and replacements straight on to the platform layer.
 */
#include "tessa/correlation/c_locale.h"

#include <cstdarg>
#include <cstdio>

#include "zelplatform/c_numbers.h"
#include "zelplatform/plain_files.h"

namespace Tessa {

std::string formatInCLocale(const char* format, ...) {
  zelplatform::CNumberScope scope;
  char text[256];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (n < 0) return std::string();
  // vsnprintf answers the length it wanted, not what it stored, so a 300-character result comes
  // back cut to the 255 that fit before the terminator.
  return std::string(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
}

int scanInCLocale(const char* text, const char* format, ...) {
  zelplatform::CNumberScope scope;
  va_list ap;
  va_start(ap, format);
  int n = std::vsscanf(text, format, ap);
  va_end(ap);
  return n;
}

bool readSmallFile(const std::string& path, int64_t maxBytes, std::string& out) {
  return zelplatform::readWholeFile(path, maxBytes, out);
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, bool& created) {
  return zelplatform::replaceWholeFile(path, bytes, created);
}

}  // namespace Tessa
