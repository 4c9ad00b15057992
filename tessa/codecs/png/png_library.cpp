/*
 * Wraps libpng in a Decoder and an Encoder that report failure by returning false. libpng moves
 * bytes through callbacks to a ByteSource or ByteSink, and its errors go to recordError, which
 * saves the message and jumps back to the setjmp of the method that is running. A decoder is used
 * in the order readInfo, applyTransforms, then the rows; an encoder in the order writeHeader,
 * rows, finish. The structures handed to libpng keep pointers to the source or sink and to the
 * error record, so these must outlive them.
 */
#include "tessa/codecs/png/png_library.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "tessa/codec/data_stream.h"
#include "tessa/session/exceptions.h"

namespace Tessa {
namespace PngLibrary {

namespace {

// The error routine's record. A fixed buffer: the routine runs inside
// libpng and must neither allocate nor throw before it jumps.
struct ErrorRecord {
  // Stays empty until libpng reports an error, and so does the text error() returns.
  char message[256] = "";
};

// libpng requires that an error routine does not return. The jump goes to the most recent setjmp,
// so every method here that can raise an error sets its own first; jumping into a method that had
// already returned would be undefined. Messages longer than the buffer are cut off.
void recordError(png_structp png, png_const_charp message) {
  if (auto* record = static_cast<ErrorRecord*>(png_get_error_ptr(png)))
    std::snprintf(record->message, sizeof record->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

// An explicit empty routine is needed, because with a null one libpng prints its warnings to
// stderr.
void ignoreWarning(png_structp, png_const_charp) {}

// libpng only warns about a chunk longer than its allocation limit, and
// then allocates the declared length anyway: a few bytes of file could
// claim two gigabytes. Such a chunk ends the read as a damaged file.
void readWarning(png_structp png, png_const_charp message) {
  // This depends on the wording of libpng's message. Other warnings are ignored and reading goes
  // on.
  if (message && std::strstr(message, "chunk data is too large")) recordError(png, message);
}

// Exceptions from the source must not pass through libpng's C code, so they are caught here and
// become a libpng error. TESSAException is thrown by pointer and has to be deleted.
void readFromSource(png_structp png, png_bytep data, size_t count) {
  auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
  bool ok = false;
  if (source) {
    try {
      ok = source->read(data, count);
    } catch (TESSAException* e) {
      delete e;
    } catch (...) {
    }
  }
  // Outside the handlers: the jump must not leave a live exception behind.
  if (!ok) png_error(png, "unexpected end of the PNG data");
}

// Works like readFromSource in the other direction: a false result or an exception from the sink
// becomes a libpng error, which makes the running Encoder method return false.
void writeToSink(png_structp png, png_bytep data, size_t count) {
  auto* sink = static_cast<ByteSink*>(png_get_io_ptr(png));
  bool ok = false;
  if (sink) {
    try {
      ok = sink->write(data, count);
    } catch (TESSAException* e) {
      delete e;
    } catch (...) {
    }
  }
  if (!ok) png_error(png, "cannot write the PNG data");
}

void flushSink(png_structp png) {
  auto* sink = static_cast<ByteSink*>(png_get_io_ptr(png));
  bool ok = false;
  if (sink) {
    try {
      ok = sink->flush();
    } catch (TESSAException* e) {
      delete e;
    } catch (...) {
    }
  }
  if (!ok) png_error(png, "cannot write the PNG data");
}

inline png_structp asPng(void* p) { return static_cast<png_structp>(p); }
inline png_infop asInfo(void* p) { return static_cast<png_infop>(p); }

}  // namespace

ByteSource::~ByteSource() = default;
ByteSink::~ByteSink() = default;

// The stream takes a 32-bit count, so large requests are split into pieces of at most 1 MiB. Short
// reads are continued until the request is filled, so a 2.5 MiB request needs at least three
// calls.
bool StreamSource::read(uint8_t* data, size_t count) {
  while (count > 0) {
    int32_t piece = static_cast<int32_t>(std::min<size_t>(count, 1u << 20));
    int32_t got = -1;
    stream_.read(piece, data, got);
    // Zero or a negative count means the data ended or the read failed. A count above the request
    // is refused too, since it would move data past the buffer and make count wrap around.
    if (got <= 0 || got > piece) return false;
    data += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

bool StreamSink::write(const uint8_t* data, size_t count) {
  while (count > 0) {
    int32_t piece = static_cast<int32_t>(std::min<size_t>(count, 1u << 20));
    // Unlike reading, there is no partial result: a true answer is taken to mean the whole piece
    // was written.
    if (!stream_.write(piece, data)) return false;
    data += piece;
    count -= static_cast<size_t>(piece);
  }
  return true;
}

// ---- reading ----

struct Decoder::State {
  ErrorRecord error;
};

// If either libpng structure cannot be created, png_ and info_ are left unset and the methods
// return false or empty results instead of calling libpng.
Decoder::Decoder(ByteSource& source) : state_(new State) {
  // libpng refuses structures made for another version than its own.
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_->error, recordError, readWarning);
  if (!png) return;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return;
  }
  png_set_read_fn(png, &source, readFromSource);
#ifdef PNG_IGNORE_ADLER32
  // The chunk CRC-32 already covers every compressed byte, so a damaged
  // file still fails; skipping zlib's own Adler-32 over the inflated data
  // spares about a fourteenth of a decode.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_ = png;
  info_ = info;
}

// libpng holds a pointer to the error record inside state_. The structures are destroyed in this
// body, before the members go away, so that pointer stays valid to the end.
Decoder::~Decoder() {
  if (!png_) return;
  png_structp png = asPng(png_);
  png_infop info = asInfo(info_);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
}

std::string Decoder::error() const { return state_->error.message; }

bool Decoder::readInfo(int signatureBytes) {
  if (!isValid()) return false;
  png_structp png = asPng(png_);
  png_infop info = asInfo(info_);
  if (setjmp(png_jmpbuf(png))) return false;
  // Tells libpng how many signature bytes the caller has already consumed, so it does not look for
  // them again. It comes after setjmp because libpng raises an error for counts above 8.
  png_set_sig_bytes(png, signatureBytes);
  png_read_info(png, info);
  return true;
}

// Call this after readInfo and before applyTransforms to get the file's own format:
// png_read_update_info rewrites depth, colour type and channels in the info structure. Without a
// header, the result is a default Header.
Header Decoder::header() const {
  Header h;
  if (!isValid()) return h;
  png_structp png = asPng(png_);
  png_infop info = asInfo(info_);
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0, interlace = 0, compression = 0, filter = 0;
  if (!png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, &compression, &filter))
    return h;
  h.width = width;
  h.height = height;
  h.bitDepth = depth;
  h.colourType = type;
  h.interlace = interlace;
  h.compression = compression;
  h.filter = filter;
  h.channels = png_get_channels(png, info);
  return h;
}

std::vector<uint8_t> Decoder::palette() const {
  std::vector<uint8_t> triples;
  if (!isValid()) return triples;
  png_colorp entries = nullptr;
  int count = 0;
  if (!png_get_PLTE(asPng(png_), asInfo(info_), &entries, &count) || !entries || count <= 0)
    return triples;
  count = std::min(count, 256);
  triples.reserve(static_cast<size_t>(3 * count));
  for (int i = 0; i < count; ++i) {
    triples.push_back(entries[i].red);
    triples.push_back(entries[i].green);
    triples.push_back(entries[i].blue);
  }
  return triples;
}

// Copies what libpng found into plain values, so the result stays usable after the decoder is
// gone. It reflects the chunks read so far; after readInfo these are the ones before the image
// data.
Chunks Decoder::chunks() const {
  Chunks c;
  if (!isValid()) return c;
  png_structp png = asPng(png_);
  png_infop info = asInfo(info_);

  png_bytep alpha = nullptr;
  int alphaCount = 0;
  png_color_16p colour = nullptr;
  // Palette images deliver a table of alpha values, gray and RGB images a single transparent
  // colour.
  if (png_get_tRNS(png, info, &alpha, &alphaCount, &colour)) {
    c.hasTransparency = true;
    if (alpha && alphaCount > 0) c.paletteAlpha.assign(alpha, alpha + std::min(alphaCount, 256));
    if (colour) {
      c.transparentColour.red = colour->red;
      c.transparentColour.green = colour->green;
      c.transparentColour.blue = colour->blue;
      c.transparentColour.gray = colour->gray;
    }
  }

  double gamma = 0;
  if (png_get_gAMA(png, info, &gamma) && gamma > 0) {
    c.hasGamma = true;
    c.gamma = gamma;
  }

  png_uint_32 x = 0, y = 0;
  // Shared by the density, scale and offset queries below; each copies it before the next one
  // overwrites it.
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit)) {
    c.hasDensity = true;
    c.densityX = x;
    c.densityY = y;
    c.densityUnit = unit;
  }

  png_color_16p background = nullptr;
  if (png_get_bKGD(png, info, &background) && background) {
    c.hasBackground = true;
    c.background.index = background->index;
    c.background.red = background->red;
    c.background.green = background->green;
    c.background.blue = background->blue;
    c.background.gray = background->gray;
  }

  int intent = 0;
  if (png_get_sRGB(png, info, &intent)) {
    c.hasSrgb = true;
    c.srgbIntent = intent;
  }

  double scaleWidth = 0, scaleHeight = 0;
  if (png_get_sCAL(png, info, &unit, &scaleWidth, &scaleHeight)) {
    c.hasScale = true;
    c.scaleUnit = unit;
    c.scaleWidth = scaleWidth;
    c.scaleHeight = scaleHeight;
  }

  png_int_32 offsetX = 0, offsetY = 0;
  if (png_get_oFFs(png, info, &offsetX, &offsetY, &unit)) {
    c.hasPageOffset = true;
    c.offsetX = offsetX;
    c.offsetY = offsetY;
    c.offsetUnit = unit;
  }

  png_color_8p bits = nullptr;
  if (png_get_sBIT(png, info, &bits) && bits) {
    c.hasSignificantBits = true;
    // Just the gray count is taken over; the counts for the other channels are dropped.
    c.significantGray = bits->gray;
  }

  png_textp texts = nullptr;
  int textCount = 0;
  if (png_get_text(png, info, &texts, &textCount) && texts) {
    for (int i = 0; i < textCount; ++i) {
      const png_text& t = texts[i];
      // iTXt chunks carry international text, which is not offered.
      if (t.compression != PNG_TEXT_COMPRESSION_NONE && t.compression != PNG_TEXT_COMPRESSION_zTXt)
        continue;
      c.texts.push_back({t.key ? t.key : "", t.text ? std::string(t.text, t.text_length) : ""});
    }
  }

  png_uint_16p histogram = nullptr;
  png_colorp entries = nullptr;
  int entryCount = 0;
  // The hIST call gives no length. There is one count per palette entry, so the size has to come
  // from the palette.
  if (png_get_hIST(png, info, &histogram) && histogram &&
      png_get_PLTE(png, info, &entries, &entryCount) && entryCount > 0)
    c.histogram.assign(histogram, histogram + std::min(entryCount, 256));
  return c;
}

// Call this once, after readInfo and before the first row. The requests must all be made before
// png_read_update_info, which fixes the row format.
bool Decoder::applyTransforms(const Transforms& t) {
  if (!isValid()) return false;
  png_structp png = asPng(png_);
  png_infop info = asInfo(info_);
  if (setjmp(png_jmpbuf(png))) return false;
  if (t.strip16) png_set_strip_16(png);
  if (t.stripAlpha) png_set_strip_alpha(png);
  if (t.expand) png_set_expand(png);
  if (t.expandGrayTo8) png_set_expand_gray_1_2_4_to_8(png);
  // Adds a fourth byte after each RGB pixel. The value 0xFF reads as opaque if that byte is
  // treated as alpha.
  if (t.filler) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // On reading, this spreads 1, 2 and 4-bit samples to one byte each without scaling their values.
  if (t.packing) png_set_packing(png);
  // The screen gamma is fixed at 2.2. A file gamma of 0.45455 multiplies with it to about 1, which
  // leaves the samples practically unchanged.
  if (t.gamma) png_set_gamma(png, 2.2, t.fileGamma);
  // libpng 1.6 works out the rows once, in png_read_update_info, so the
  // interlace handling has to be asked for before it.
  passes_ = t.interlaceHandling ? png_set_interlace_handling(png) : 1;
  png_read_update_info(png, info);
  // Taken after the update, so it is the size of a transformed row, which is what a row buffer
  // must hold.
  rowBytes_ = png_get_rowbytes(png, info);
  return true;
}

bool Decoder::readRow(uint8_t* row) {
  if (!isValid()) return false;
  png_structp png = asPng(png_);
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool Decoder::readImage(uint8_t** rows, uint32_t height) {
  if (!isValid()) return false;
  png_structp png = asPng(png_);
  const int passes = passes_;
  if (setjmp(png_jmpbuf(png))) return false;
  // Each pass of an interlaced image fills in more pixels of the same rows, so the buffers must be
  // kept unchanged between passes. Without interlacing there is one pass.
  for (int pass = 0; pass < passes; ++pass) png_read_rows(png, rows, nullptr, height);
  return true;
}

// ---- writing ----

struct Encoder::State {
  ErrorRecord error;
  // Filled before the header is written; libpng copies them.
  std::vector<png_text> texts;
  // These buffers live here rather than in the guarded function because a jump out of a function
  // with live vectors would skip their destructors, which is undefined.
  std::vector<png_color> palette;
  png_color_16 transparentColour{};
  png_color_16 background{};
  png_color_8 significantBits{};
  std::vector<png_uint_16> histogram;
};

Encoder::Encoder(ByteSink& sink) : state_(new State) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &state_->error, recordError, ignoreWarning);
  if (!png) return;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return;
  }
  png_set_write_fn(png, &sink, writeToSink, flushSink);
  png_ = png;
  info_ = info;
}

Encoder::~Encoder() {
  if (!png_) return;
  png_structp png = asPng(png_);
  png_infop info = asInfo(info_);
  png_destroy_write_struct(&png, info ? &info : nullptr);
}

std::string Encoder::error() const { return state_->error.message; }

namespace {

png_color_16 colour16(const Rgb16& c) {
  png_color_16 out{};
  out.index = c.index;
  out.red = c.red;
  out.green = c.green;
  out.blue = c.blue;
  out.gray = c.gray;
  return out;
}

}  // namespace

// Call this once, before any row. It prepares the data and leaves the libpng calls to
// writeHeaderGuarded.
bool Encoder::writeHeader(const EncodeLayout& layout) {
  if (!isValid()) return false;
  // Everything libpng reads through pointers is laid out here, outside the
  // guarded part.
  State& s = *state_;
  const Chunks& c = layout.chunks;
  s.texts.clear();
  for (const TextChunk& t : c.texts) {
    png_text entry{};
    entry.compression = PNG_TEXT_COMPRESSION_NONE;
    // The entries point into the layout's strings without copying them, so the layout must stay
    // alive until png_set_text has run. The casts are needed because png_text has non-const
    // pointers.
    entry.key = const_cast<char*>(t.keyword.c_str());
    entry.text = const_cast<char*>(t.text.c_str());
    entry.text_length = t.text.size();
    s.texts.push_back(entry);
  }
  s.palette.clear();
  // Stops before an incomplete triple: 8 bytes give two entries and the last two bytes are
  // dropped.
  for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
    s.palette.push_back(png_color{layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
  s.transparentColour = colour16(c.transparentColour);
  s.background = colour16(c.background);
  s.significantBits = png_color_8{};
  s.significantBits.gray = c.significantGray;
  s.histogram.assign(c.histogram.begin(), c.histogram.end());
  return writeHeaderGuarded(layout);
}

// Keep this function free of locals with destructors, since an error jumps straight back to the
// setjmp.
bool Encoder::writeHeaderGuarded(const EncodeLayout& layout) {
  png_structp png = asPng(png_);
  png_infop info = asInfo(info_);
  State* s = state_.get();
  const Chunks* c = &layout.chunks;
  if (setjmp(png_jmpbuf(png))) return false;
  // The header comes first because libpng checks later settings against it, such as the palette
  // size against the bit depth. Likewise the palette must precede the histogram.
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, layout.compressionLevel);
  if (!s->palette.empty())
    png_set_PLTE(png, info, s->palette.data(), static_cast<int>(s->palette.size()));
  if (c->hasTransparency) {
    // tRNS has two forms: a list of alpha values for palette images, and a single colour for gray
    // and RGB.
    if (layout.colourType == kPalette)
      png_set_tRNS(png, info, c->paletteAlpha.data(), static_cast<int>(c->paletteAlpha.size()), nullptr);
    else
      png_set_tRNS(png, info, nullptr, 0, &s->transparentColour);
  }
  if (c->hasGamma) png_set_gAMA(png, info, c->gamma);
  if (c->hasDensity) png_set_pHYs(png, info, c->densityX, c->densityY, c->densityUnit);
  if (c->hasBackground) png_set_bKGD(png, info, &s->background);
  if (c->hasSrgb) png_set_sRGB(png, info, c->srgbIntent);
  if (c->hasScale) png_set_sCAL(png, info, c->scaleUnit, c->scaleWidth, c->scaleHeight);
  if (c->hasPageOffset) png_set_oFFs(png, info, c->offsetX, c->offsetY, c->offsetUnit);
  if (c->hasSignificantBits) png_set_sBIT(png, info, &s->significantBits);
  if (!s->texts.empty()) png_set_text(png, info, s->texts.data(), static_cast<int>(s->texts.size()));
  // libpng gets no length here and reads one count per palette entry, so the histogram must be at
  // least as long as the palette.
  if (!s->histogram.empty()) png_set_hIST(png, info, s->histogram.data());
  png_write_info(png, info);
  // These two must follow png_write_info, which resets the input row format to that of the file.
  // On writing, the filler setting drops the fourth byte of each RGB pixel, and packing squeezes
  // one-byte indexes into the file's depth.
  if (layout.stripFiller) png_set_filler(png, 0, PNG_FILLER_AFTER);
  if (layout.pack) png_set_packing(png);
  return true;
}

// Expects the rows from top to bottom, one call per row, in the input format set up by
// writeHeader.
bool Encoder::writeRow(const uint8_t* row) {
  if (!isValid()) return false;
  png_structp png = asPng(png_);
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool Encoder::finish() {
  if (!isValid()) return false;
  png_structp png = asPng(png_);
  if (setjmp(png_jmpbuf(png))) return false;
  // Writes the closing chunk; libpng raises an error if no image data came before it. The null
  // info means no further text is added after the image.
  png_write_end(png, nullptr);
  return true;
}

bool isSignature(const uint8_t* bytes, size_t count) {
  // The count is tested first, so a buffer shorter than 8 bytes is not read.
  return count >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

// libpng's version text comes with line breaks around it, which are trimmed here. A text of blanks
// alone gives an empty string, which creditsText reports as false.
std::string banner() {
  std::string text = png_get_header_version(nullptr);
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace PngLibrary
}  // namespace Tessa
