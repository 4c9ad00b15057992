#pragma once

#include <string>

namespace zelplatform {

// The user's folder for temporary files, ending in a separator.
std::string temporaryFolder();

}  // namespace zelplatform
