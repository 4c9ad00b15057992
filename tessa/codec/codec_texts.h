#pragma once
// Codec texts by number, from the resource file "TessaFormatsRes.txt":
// one "<id> <text>" line per text; blank lines and lines starting with '#'
// are skipped. The file is looked up once, in share/zel/ beside the
// program's bin/ directory (the build tree mirrors the installed layout),
// unless a process-wide override path is set. Without the file every text
// is empty.

#include <cstdint>
#include <string>

#include "tessa/session/string_buffer.h"

namespace Tessa {

// Loads text `id` as multibyte text with its terminating zero. Without the
// file, or for an unknown id, `out` becomes the empty text and the answer
// is false.
bool loadCodecText(int32_t id, StringBuffer& out);

// Replaces where the texts are read from (an empty path restores the
// default); the texts are read again on next use.
void setCodecTextsPath(const std::string& path);

// The default location: <binary dir>/../share/zel/TessaFormatsRes.txt.
std::string defaultCodecTextsPath();

}  // namespace Tessa
