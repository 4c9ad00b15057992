#pragma once
// The probe behind ImageFormatCodec::canCreateFile: creates the file
// exclusively (owner read/write only), closes it and removes it again. An
// existing file, another kind or an empty name answer false.

#include "tessa/session/string_buffer.h"

namespace Tessa {

bool probeNewFile(const FileSpecifier& file);

}  // namespace Tessa
