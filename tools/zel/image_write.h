#pragma once

// Writing image files with the codecs that have a writer, chosen by the
// output file's extension.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tessa/codec/format_codec.h"
#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/model/data_model.h"
#include "zelplatform/replacing_file.h"

namespace zeltool {

struct ImageWriter {
    const char* extension;  // with its dot, lower case
    const char* format;
    std::unique_ptr<Tessa::ImageFormatCodec> (*makeCodec)();
    bool dropsAlpha = false;  // RGB is written without its alpha
};

// The writer for the path's extension (any case), or null.
const ImageWriter* FindImageWriter(const std::string& path);
// ".png, ..." for messages.
std::string KnownImageExtensions();

// Writes `rows` (width x height pixels in `model`'s layout) to `path`
// through the codec, with the properties the codec accepts. The file is
// written whole or not at all. Answers false with the reason in `error`.
// `beforeCommit`, when given, is asked once the rows are written; a
// non-empty answer is an error and the file is not put in place. `flush`
// says whether the file reaches the disk before it replaces the target.
bool WriteImageFile(const Tessa::ImageFormatCodec& codec, const std::string& path,
                    const Tessa::DataModel& model, int32_t width, int32_t height,
                    const Tessa::FormatCodecPropertySetIterator* properties, Tessa::RowIteratorInterface& rows,
                    std::string& error, const std::function<std::string()>& beforeCommit = nullptr,
                    zelplatform::ReplacingFile::Flush flush = zelplatform::ReplacingFile::Flush::kToDisk);

}  // namespace zeltool
