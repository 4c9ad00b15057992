/*
 * Supplies the answers a codec inherits unless it overrides them: the shared API version, false
 * for both auxiliary flags, no writer, and a reopen() built on the codec's own openForRead().
 */
#include "tessa/codec/format_codec.h"

#include "tessa/codec/data_stream.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/session/version_record.h"

namespace Tessa {

ImageFormatCodec::~ImageFormatCodec() = default;

void ImageFormatCodec::getApiVersion(int32_t& major, int32_t& minor) const {
  major = kCodecApiMajor;
  minor = kCodecApiMinor;
}

bool ImageFormatCodec::auxiliaryFlag1() const { return false; }
bool ImageFormatCodec::auxiliaryFlag2() const { return false; }
WriteImageFileInterface* ImageFormatCodec::createWriter() const { return nullptr; }

// The one-argument openForRead() is virtual, so the concrete codec builds the new read file, which
// the caller owns; readFile is only asked for its specifier.
ReadImageFileInterface* ImageFormatCodec::reopen(const ReadImageFileInterface& readFile) const {
  FileSpecifier copy(readFile.fileSpecifier());
  return openForRead(copy);
}

ImageFormatCodecStreamingInterface::~ImageFormatCodecStreamingInterface() = default;
FormatCodecApiVersionInterface::~FormatCodecApiVersionInterface() = default;
int32_t FormatCodecApiVersion::majorVersion() const { return kCodecApiMajor; }
int32_t FormatCodecApiVersion::minorVersion() const { return kCodecApiMinor; }

DataStreamInterface::~DataStreamInterface() = default;

}  // namespace Tessa
