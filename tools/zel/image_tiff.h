#pragma once

// The TIFF side of `zel image convert`: frame choice, compression, strips
// or tiles and the LZW mode, every frame a directory, and placements
// carried (GeoTIFF keys inside TIFF files, world files beside others).

#include <cstdint>
#include <memory>
#include <string>

#include "tessa/codec/property.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/descriptor/file_read_descriptor.h"

namespace zeltool {

struct TiffConvertOptions {
    int32_t frame = 0;
    bool allFrames = false;
    int32_t compression = -1;  // a compression choice code, -1 for none given
    int32_t strips = 0, tiles = 0;
    int32_t lzwMode = 2;
    bool anyTiffOnly() const { return compression >= 0 || strips > 0 || tiles > 0; }
};

// Takes the option at argv[i] (and its value) when it is one of ours.
// Answers 1 when taken, 0 when not ours, -1 (with `error`) when bad.
int ParseTiffOption(int argc, char** argv, int& i, TiffConvertOptions& options, std::string& error);

// Opens the input: TIFF files through a TIFF codec of the LZW mode, others
// through the session's codecs. Raises like a file read descriptor.
std::unique_ptr<Tessa::FileReadDescriptorImp> OpenImageSource(const std::string& input,
                                                             const Tessa::TiffFormatCodec& tiff);

// True when the descriptor's current frame met rows it could not decode.
bool SourceIsDamaged(Tessa::FileReadDescriptorImp& source);

// Writes world files (and resource files) beside `output` for the valid
// placements among `properties`; false with `error` when one fails.
bool WritePlacementsBeside(const std::string& output, const Tessa::FormatCodecPropertySetIterator& properties,
                           int32_t height, int32_t width, int32_t bits, bool worldOnly, std::string& error);

// Converts to a TIFF file; answers the exit code.
int ConvertToTiff(const std::string& input, const std::string& output, const TiffConvertOptions& options,
                  double scale, int32_t resampler);

}  // namespace zeltool
