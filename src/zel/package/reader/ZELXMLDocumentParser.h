#pragma once

#include "zel/package/reader/ZELXMLCallback.h"
#include "zelcore/ZELInputStream.h"

namespace ZELToolkit {

// Feeds a whole stream to a new expat parser whose events go to `callback`,
// in chunks of at most 16384 bytes, none of them final: a document that
// just stops raises no error. A trailing NUL byte of a chunk is left out.
// Parse errors raise ZELIOException "<expat's text> [line: N]"; exceptions
// from the callback leave the parser and come out unchanged. `function` is
// the operation name put on the exceptions raised here. When reading the
// stream fails, `streamFailed` (if given) is set before the exception leaves.
void zelParseXMLDocument(ZELCore::ZELInputStream& stream, ZELXMLCallback& callback,
                         bool withCharacterData, const char* function,
                         bool* streamFailed = nullptr);

// Reads up to `bytes`, raising ZELIOException when the stream still states
// bytes to come but delivers none (a damaged entry would spin otherwise).
uint32_t zelReadSome(ZELCore::ZELInputStream& stream, void* buffer, uint32_t bytes,
                     const char* function);

} // namespace ZELToolkit
