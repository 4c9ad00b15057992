#pragma once

// Telling a picture whose rows could not all be read from a whole one.

#include <string>

#include "tessa/descriptor/file_read_descriptor.h"

namespace zeltool {

class ProviderRowIterator;

// "truncated after row N of M" when the current frame of `source` lost
// rows (N rows read whole, in the order the file stores them, of M), or
// when `rows` (may be null) failed to deliver all of them; empty when the
// picture came whole.
std::string DamageOf(Tessa::FileReadDescriptorImp& source, const ProviderRowIterator* rows);

// Decodes every row of the current frame and answers as DamageOf.
std::string DecodeAndCheck(Tessa::FileReadDescriptorImp& source);

}  // namespace zeltool
