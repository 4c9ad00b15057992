#pragma once
// The bridge to libjpeg. Every call into the library goes through the
// functions below, which catch its fatal errors (a longjmp from the error
// manager) in one frame without C++ objects and turn them into a false
// answer. The C++ classes over them raise FormatCodecException code 8.
//
// The structures are plain data: they are allocated on the heap by their
// owners (the decoder and encoder classes) and never move, since libjpeg
// keeps pointers into them.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace Tessa {

class DataStreamInterface;
class ImageFileReader;

// Limits applied to every decoder; hostile files meet them before they
// can take the machine's memory or time.
struct JfifDecodeLimits {
  int64_t maxMemoryBytes = 0;  // libjpeg's own working memory
  int32_t maxScans = 500;      // progressive scans accepted
};

struct JfifErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Reads from a file (through its own bounded reader) or from a data
// stream. It never suspends: at the end of the data or on a failed read it
// supplies an end-of-image marker, as libjpeg's own sources do.
struct JfifSource {
  static constexpr size_t kBufferBytes = 64 * 1024;
  jpeg_source_mgr pub;
  const ImageFileReader* file = nullptr;
  int64_t offset = 0;
  DataStreamInterface* stream = nullptr;
  bool reachedEnd = false;  // the data ran out before the image did
  JOCTET buffer[kBufferBytes];
};

struct JfifProgress {
  jpeg_progress_mgr pub;
  int32_t maxScans = 0;
};

struct JfifDecompressState {
  jpeg_decompress_struct cinfo;
  JfifErrorManager error;
  JfifSource source;
  JfifProgress progress;
  bool created = false;
};

// Writes to a standard file stream or to a data stream; a failed write is
// a fatal error.
struct JfifDestination {
  static constexpr size_t kBufferBytes = 64 * 1024;
  jpeg_destination_mgr pub;
  std::FILE* file = nullptr;
  DataStreamInterface* stream = nullptr;
  JOCTET buffer[kBufferBytes];
};

struct JfifCompressState {
  jpeg_compress_struct cinfo;
  JfifErrorManager error;
  JfifDestination destination;
  bool created = false;
};

// Decompression. Each answers false after a fatal libjpeg error; the
// object may then only be destroyed.
bool jfifCreateDecompress(JfifDecompressState* s, const JfifDecodeLimits& limits);
void jfifAttachFile(JfifDecompressState* s, const ImageFileReader* file);
void jfifAttachStream(JfifDecompressState* s, DataStreamInterface* stream);
// Keeps the comment markers and reads the header up to the first scan.
bool jfifReadHeader(JfifDecompressState* s);
bool jfifStartDecompress(JfifDecompressState* s);
bool jfifReadScanlines(JfifDecompressState* s, JSAMPARRAY rows, JDIMENSION count,
                       JDIMENSION* decoded);
// Computes output_width/height for the current scale settings.
bool jfifCalcOutputDimensions(JfifDecompressState* s);
// Abandons the current pass; never fails.
void jfifAbortDecompress(JfifDecompressState* s);
void jfifDestroyDecompress(JfifDecompressState* s);

// Compression.
bool jfifCreateCompress(JfifCompressState* s);
void jfifAttachDestination(JfifCompressState* s, std::FILE* file, DataStreamInterface* stream);
bool jfifSetDefaults(JfifCompressState* s);
bool jfifSetQuality(JfifCompressState* s, int quality);
bool jfifSimpleProgression(JfifCompressState* s);
bool jfifStartCompress(JfifCompressState* s);
bool jfifWriteMarker(JfifCompressState* s, int marker, const JOCTET* data, unsigned length);
bool jfifWriteScanline(JfifCompressState* s, JSAMPROW row);
bool jfifFinishCompress(JfifCompressState* s);
void jfifDestroyCompress(JfifCompressState* s);

}  // namespace Tessa
