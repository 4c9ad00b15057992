#include "tessa/codecs/jfif/jfif_library.h"

#include <algorithm>

#include <jerror.h>

#include "tessa/codec/data_stream.h"
#include "tessa/codec/file_reader.h"

// The functions with a setjmp hold only plain data, so a longjmp back into
// them skips no destructor; the callbacks libjpeg calls never throw.

namespace Tessa {

namespace {

constexpr JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// libjpeg requires that this handler does not return. The cast relies on `pub` being the first
// member of JfifErrorManager; the source, destination and progress structures depend on the same
// layout.
extern "C" void jfifErrorExit(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<JfifErrorManager*>(cinfo->err);
  std::longjmp(error->jump, 1);
}

// The standard handler prints the first warning to standard error; the
// library shows nothing itself.
extern "C" void jfifSilentMessage(j_common_ptr) {}

// jpeg_std_error fills in the whole table, so the two replacements must come after it.
void installErrorManager(j_common_ptr, JfifErrorManager* error) {
  jpeg_std_error(&error->pub);
  error->pub.error_exit = jfifErrorExit;
  error->pub.output_message = jfifSilentMessage;
}

// Source callbacks.

extern "C" void sourceInit(j_decompress_ptr) {}

// Refills the whole buffer and always answers TRUE, so libjpeg never suspends. A file of 100000
// bytes arrives as 65536, then 34464, and the next call supplies the two-byte end marker.
extern "C" boolean sourceFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JfifSource*>(cinfo->src);
  int64_t got = 0;
  if (src->file) {
    int64_t left = src->file->size() - src->offset;
    int64_t want = std::min<int64_t>(left, JfifSource::kBufferBytes);
    if (want > 0 && src->file->readAt(src->offset, src->buffer, want)) {
      got = want;
      src->offset += want;
    }
  } else if (src->stream) {
    // Starts at -1 so that a read which leaves the count untouched is taken as a failure.
    // Exceptions stop here because they must not unwind through libjpeg's C frames.
    int32_t n = -1;
    try {
      src->stream->read(static_cast<int32_t>(JfifSource::kBufferBytes), src->buffer, n);
    } catch (...) {
      n = -1;
    }
    if (n > 0) got = std::min<int64_t>(n, JfifSource::kBufferBytes);
  }
  if (got <= 0) {
    // Out of data: end the image here, as a damaged file deserves.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->reachedEnd = true;
    src->buffer[0] = kEndOfImage[0];
    src->buffer[1] = kEndOfImage[1];
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<size_t>(got);
  return TRUE;
}

// The skip may be longer than the buffered data. With 500 bytes buffered, skipping 100000 takes
// those 500, then a full 65536, and finally 33964 of the next fill. Each fill supplies at least
// two bytes, so the loop ends even past the end of the data.
extern "C" void sourceSkip(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<JfifSource*>(cinfo->src);
  if (count <= 0) return;
  while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    sourceFill(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

extern "C" void sourceTerm(j_decompress_ptr) {}

// An empty buffer makes libjpeg call sourceFill for its first byte. A file is read from offset 0,
// a stream from wherever it stands.
void attachSource(JfifDecompressState* s) {
  JfifSource& src = s->source;
  src.pub.init_source = sourceInit;
  src.pub.fill_input_buffer = sourceFill;
  src.pub.skip_input_data = sourceSkip;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = sourceTerm;
  src.pub.bytes_in_buffer = 0;
  src.pub.next_input_byte = nullptr;
  src.offset = 0;
  src.reachedEnd = false;
  s->cinfo.src = &src.pub;
}

// Refuses files with more scans than the limit: each scan costs a pass
// over the whole coefficient buffer.
extern "C" void progressMonitor(j_common_ptr cinfo) {
  auto* progress = reinterpret_cast<JfifProgress*>(cinfo->progress);
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  // With the default limit, scan 500 is still decoded and scan 501 ends the decode.
  if (d->input_scan_number > progress->maxScans) {
    // The code is never shown: jfifErrorExit jumps away without formatting a message.
    cinfo->err->msg_code = JERR_NOT_COMPILED;
    (*cinfo->err->error_exit)(cinfo);
  }
}

// Destination callbacks.

bool flushBytes(JfifDestination* dst, size_t count) {
  // A state with neither file nor stream reports failure for any bytes, which the callers turn
  // into a fatal error. An empty flush succeeds without touching the output.
  if (count == 0) return true;
  if (dst->file) return std::fwrite(dst->buffer, 1, count, dst->file) == count;
  if (dst->stream) {
    try {
      return dst->stream->write(static_cast<int32_t>(count), dst->buffer);
    } catch (...) {
      return false;
    }
  }
  return false;
}

extern "C" void destinationInit(j_compress_ptr cinfo) {
  auto* dst = reinterpret_cast<JfifDestination*>(cinfo->dest);
  dst->pub.next_output_byte = dst->buffer;
  dst->pub.free_in_buffer = JfifDestination::kBufferBytes;
}

// Writes the full buffer whatever free_in_buffer says, because libjpeg does not keep that field up
// to date when it calls this.
extern "C" boolean destinationEmpty(j_compress_ptr cinfo) {
  auto* dst = reinterpret_cast<JfifDestination*>(cinfo->dest);
  if (!flushBytes(dst, JfifDestination::kBufferBytes)) ERREXIT(cinfo, JERR_FILE_WRITE);
  dst->pub.next_output_byte = dst->buffer;
  dst->pub.free_in_buffer = JfifDestination::kBufferBytes;
  return TRUE;
}

// Writes the partly filled last buffer: with 65000 bytes still free, 536 go out. The flush brings
// out errors that stdio has held back; the file stays open for its owner.
extern "C" void destinationTerm(j_compress_ptr cinfo) {
  auto* dst = reinterpret_cast<JfifDestination*>(cinfo->dest);
  size_t count = JfifDestination::kBufferBytes - dst->pub.free_in_buffer;
  if (!flushBytes(dst, count)) ERREXIT(cinfo, JERR_FILE_WRITE);
  if (dst->file && std::fflush(dst->file) != 0) ERREXIT(cinfo, JERR_FILE_WRITE);
}

}  // namespace

// The error manager goes in before creation, since creating the object can itself fail. The memory
// limit and progress hook go in afterwards, because creation clears the structure and sets up the
// memory manager.
bool jfifCreateDecompress(JfifDecompressState* s, const JfifDecodeLimits& limits) {
  s->cinfo.err = &s->error.pub;
  installErrorManager(reinterpret_cast<j_common_ptr>(&s->cinfo), &s->error);
  if (setjmp(s->error.jump)) return false;
  // Marked first: a half-created object is still safely destroyed.
  s->created = true;
  jpeg_create_decompress(&s->cinfo);
  if (limits.maxMemoryBytes > 0) s->cinfo.mem->max_memory_to_use = static_cast<long>(limits.maxMemoryBytes);
  s->progress.pub.progress_monitor = progressMonitor;
  s->progress.maxScans = limits.maxScans;
  s->cinfo.progress = &s->progress.pub;
  return true;
}

void jfifAttachFile(JfifDecompressState* s, const ImageFileReader* file) {
  s->source.file = file;
  s->source.stream = nullptr;
  attachSource(s);
}

void jfifAttachStream(JfifDecompressState* s, DataStreamInterface* stream) {
  s->source.file = nullptr;
  s->source.stream = stream;
  attachSource(s);
}

bool jfifReadHeader(JfifDecompressState* s) {
  if (setjmp(s->error.jump)) return false;
  jpeg_save_markers(&s->cinfo, JPEG_COM, 0xFFFF);
  jpeg_save_markers(&s->cinfo, JPEG_APP0 + 1, 0xFFFF);  // Exif, for the orientation
  return jpeg_read_header(&s->cinfo, TRUE) == JPEG_HEADER_OK;
}

// Outside buffered-image mode, a multi-scan file is read through to its last scan here, so this
// call can take most of the decoding time and is where the scan limit usually applies.
bool jfifStartDecompress(JfifDecompressState* s) {
  if (setjmp(s->error.jump)) return false;
  return jpeg_start_decompress(&s->cinfo) == TRUE;
}

bool jfifReadScanlines(JfifDecompressState* s, JSAMPARRAY rows, JDIMENSION count,
                       JDIMENSION* decoded) {
  *decoded = 0;
  if (setjmp(s->error.jump)) return false;
  *decoded = jpeg_read_scanlines(&s->cinfo, rows, count);
  return true;
}

bool jfifCalcOutputDimensions(JfifDecompressState* s) {
  if (setjmp(s->error.jump)) return false;
  jpeg_calc_output_dimensions(&s->cinfo);
  return true;
}

// Keeps the object allocated; jfifDestroyDecompress is still needed to release it.
void jfifAbortDecompress(JfifDecompressState* s) {
  if (!s->created) return;
  if (setjmp(s->error.jump)) return;
  jpeg_abort_decompress(&s->cinfo);
}

// The flag is cleared first, so a second call does nothing even if the release itself fails.
void jfifDestroyDecompress(JfifDecompressState* s) {
  if (!s->created) return;
  s->created = false;
  if (setjmp(s->error.jump)) return;
  jpeg_destroy_decompress(&s->cinfo);
}

bool jfifCreateCompress(JfifCompressState* s) {
  s->cinfo.err = &s->error.pub;
  installErrorManager(reinterpret_cast<j_common_ptr>(&s->cinfo), &s->error);
  if (setjmp(s->error.jump)) return false;
  s->created = true;
  jpeg_create_compress(&s->cinfo);
  return true;
}

void jfifAttachDestination(JfifCompressState* s, std::FILE* file, DataStreamInterface* stream) {
  JfifDestination& dst = s->destination;
  dst.file = file;
  dst.stream = stream;
  dst.pub.init_destination = destinationInit;
  dst.pub.empty_output_buffer = destinationEmpty;
  dst.pub.term_destination = destinationTerm;
  s->cinfo.dest = &dst.pub;
}

// libjpeg derives the defaults from the input colour space, which must be set beforehand. Quality
// and progression must follow, as this call resets both.
bool jfifSetDefaults(JfifCompressState* s) {
  if (setjmp(s->error.jump)) return false;
  jpeg_set_defaults(&s->cinfo);
  return true;
}

// libjpeg clamps the quality to 1..100, so 0 acts as 1. TRUE keeps quantisation values within 255,
// as baseline JPEG needs.
bool jfifSetQuality(JfifCompressState* s, int quality) {
  if (setjmp(s->error.jump)) return false;
  jpeg_set_quality(&s->cinfo, quality, TRUE);
  return true;
}

bool jfifSimpleProgression(JfifCompressState* s) {
  if (setjmp(s->error.jump)) return false;
  jpeg_simple_progression(&s->cinfo);
  return true;
}

bool jfifStartCompress(JfifCompressState* s) {
  if (setjmp(s->error.jump)) return false;
  jpeg_start_compress(&s->cinfo, TRUE);
  return true;
}

// Valid only after jfifStartCompress and before the first scanline.
bool jfifWriteMarker(JfifCompressState* s, int marker, const JOCTET* data, unsigned length) {
  if (setjmp(s->error.jump)) return false;
  jpeg_write_marker(&s->cinfo, marker, data, length);
  return true;
}

// A row beyond the image height is not taken by libjpeg and gives false.
bool jfifWriteScanline(JfifCompressState* s, JSAMPROW row) {
  if (setjmp(s->error.jump)) return false;
  JSAMPROW rows[1] = {row};
  return jpeg_write_scanlines(&s->cinfo, rows, 1) == 1;
}

bool jfifFinishCompress(JfifCompressState* s) {
  if (setjmp(s->error.jump)) return false;
  jpeg_finish_compress(&s->cinfo);
  return true;
}

void jfifDestroyCompress(JfifCompressState* s) {
  if (!s->created) return;
  s->created = false;
  if (setjmp(s->error.jump)) return;
  jpeg_destroy_compress(&s->cinfo);
}

}  // namespace Tessa
