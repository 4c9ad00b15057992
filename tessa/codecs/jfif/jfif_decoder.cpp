/*
 * Owns one libjpeg decompression state and turns the bridge's false answers into exceptions.
 * Callers construct it, check isOpen(), read the header, optionally set the scale, then start and
 * pull scanlines. When the input cannot be opened no state exists, so the other calls, apart from
 * abort(), must not be made.
 */
#include "tessa/codecs/jfif/jfif_decoder.h"

#include "tessa/codec/file_reader.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

JfifDecoder::JfifDecoder(const FileSpecifier& file, const JfifDecodeLimits& limits)
    : file_(std::make_unique<ImageFileReader>()) {
  if (!file_->open(file)) return;
  create(limits);
  jfifAttachFile(state_.get(), file_.get());
  open_ = true;
}

JfifDecoder::JfifDecoder(DataStreamInterface* stream, const JfifDecodeLimits& limits) {
  if (!stream) return;
  create(limits);
  jfifAttachStream(state_.get(), stream);
  open_ = true;
}

JfifDecoder::~JfifDecoder() {
  if (state_) jfifDestroyDecompress(state_.get());
}

// Runs before the source is attached, because creating the libjpeg object clears its source
// pointer.
void JfifDecoder::create(const JfifDecodeLimits& limits) {
  state_ = std::make_unique<JfifDecompressState>();
  if (!jfifCreateDecompress(state_.get(), limits)) fail();
}

// Throws a pointer, so handlers must catch FormatCodecException by pointer.
void JfifDecoder::fail() {
  throw new FormatCodecException(kCorruptImage, ExceptionText::kCorruptImage);
}

void JfifDecoder::readHeader() {
  if (!jfifReadHeader(state_.get())) fail();
}

void JfifDecoder::setScale(unsigned denominator) {
  state_->cinfo.scale_num = 1;
  state_->cinfo.scale_denom = denominator;
  if (!jfifCalcOutputDimensions(state_.get())) fail();
}

void JfifDecoder::start() {
  if (!jfifStartDecompress(state_.get())) fail();
}

unsigned JfifDecoder::readScanlines(JSAMPARRAY rows, unsigned count) {
  JDIMENSION decoded = 0;
  if (!jfifReadScanlines(state_.get(), rows, count, &decoded)) fail();
  return decoded;
}

void JfifDecoder::abort() {
  if (state_) jfifAbortDecompress(state_.get());
}

}  // namespace Tessa
