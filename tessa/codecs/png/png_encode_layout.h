#pragma once
// What a write frame's settings and properties become in the PNG file.

#include "tessa/codecs/png/png_library.h"

namespace Tessa {

class PngWriteFileFrame;

// The header, palette, chunks and row layout of the file. Raises
// FormatCodecException (6) for settings PNG cannot hold.
PngLibrary::EncodeLayout pngEncodeLayout(const PngWriteFileFrame& frame);

// Bytes of one input row for the frame (4 per RGB pixel, 1 per palette
// or gray pixel, 1 bit per bitonal pixel).
int64_t pngInputRowBytes(const PngWriteFileFrame& frame);

}  // namespace Tessa
