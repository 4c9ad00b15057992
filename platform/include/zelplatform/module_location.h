#pragma once

#include <string>

namespace zelplatform {

// The absolute directory of the binary (executable or loadable module) that
// contains the platform layer, without a trailing separator; empty when it
// cannot be found. Data files are found relative to it.
std::string directoryOfLoadingBinary();

// The absolute path of that binary itself, at its whole length; empty when
// it cannot be found.
std::string pathOfLoadingBinary();

}  // namespace zelplatform
