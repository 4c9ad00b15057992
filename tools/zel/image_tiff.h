#pragma once

// The TIFF side of `zel image convert`: frame choice, compression, strips
// or tiles and the LZW mode, every frame a directory, and placements
// carried (GeoTIFF keys inside TIFF files, world files beside others).

#include <cstdint>
#include <memory>
#include <string>

#include "tessa/codec/property.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/correlation/correlation.h"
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

// What every conversion shares: the size wanted, damage, companions and
// progress, and the name the user knows the input by.
struct ConvertCommon {
    double scale = 1.0;
    int32_t resampler = 0;  // filter code and flags
    int32_t boxWidth = 0, boxHeight = 0;  // --resize: fit inside, or 0
    bool allowDamaged = false;
    bool companions = true;
    bool quiet = false;
    std::string inputName;  // for messages ("-" for standard input)
    // The scale for a picture of this size: the box's fit when one is given.
    double scaleFor(const Tessa::Size& size) const;
};

// Takes the option at argv[i] (and its value) when it is one of ours.
// Answers 1 when taken, 0 when not ours, -1 (with `error`) when bad.
int ParseTiffOption(int argc, char** argv, int& i, TiffConvertOptions& options, std::string& error);

// Opens the input: TIFF files through a TIFF codec of the LZW mode, others
// through the session's codecs. Raises like a file read descriptor.
std::unique_ptr<Tessa::FileReadDescriptorImp> OpenImageSource(const std::string& input,
                                                             const Tessa::TiffFormatCodec& tiff);

// Writes world files (and resource files) beside `output` for the valid
// placements among `properties` of a picture of `source` size written at
// `written` size (pixel sizes follow the scale); records each file in
// `files`. False with `error`, and every file recorded removed, when one
// fails. A TIFF output (`tiffOutput`) keeps GeoTIFF placements inside.
bool WritePlacementsBeside(const std::string& output, const Tessa::FormatCodecPropertySetIterator& properties,
                           const Tessa::Size& source, const Tessa::Size& written, int32_t bits, bool tiffOutput,
                           Tessa::CompanionFilesWritten& files, std::string& error);

// Converts to a TIFF file; answers the exit code.
int ConvertToTiff(const std::string& input, const std::string& output, const TiffConvertOptions& options,
                  const ConvertCommon& common);

}  // namespace zeltool
