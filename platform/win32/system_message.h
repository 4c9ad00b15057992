#pragma once

// The system's own words for an error code, as UTF-8 without the closing
// full stop and line break.

#include <windows.h>

#include <string>

namespace zelplatform {

std::string systemMessage(DWORD code);

}  // namespace zelplatform
