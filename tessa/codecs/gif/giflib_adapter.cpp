/*
 * Feeds giflib a spliced view of the file and turns its return codes into true or false. open sets
 * up the source, has giflib parse up to the image descriptor, and leaves it ready for readLine;
 * giflib pulls bytes through the callback throughout. The file passed to open must therefore stay
 * alive and in place until close.
 */
#include "tessa/codecs/gif/giflib_adapter.h"

#include <gif_lib.h>

#include <algorithm>

namespace TessaCodecs {

namespace {

// giflib rejects larger sizes or misreads smaller ones.
constexpr int kMinCodeSize = 1;
constexpr int kMaxCodeSize = 8;

extern "C" int readFromSource(GifFileType* gif, GifByteType* buffer, int count) {
  auto* source = static_cast<GiflibImageReader::Source*>(gif->UserData);
  return source->read(buffer, count);
}

}  // namespace

// With 781 header bytes and the image at 1000, position 780 reads offset 780 and position 781
// reads offset 1000. A request across that seam takes two turns of the loop; a short count tells
// giflib the data ended.
int GiflibImageReader::Source::read(uint8_t* buffer, int count) {
  int done = 0;
  while (done < count) {
    int64_t at = position < headerBytes ? position : imageAt + (position - headerBytes);
    int64_t limit = position < headerBytes ? headerBytes - position : file->size() - at;
    const int64_t n = std::min<int64_t>(count - done, limit);
    if (n <= 0 || !file->readAt(at, buffer + done, n)) break;
    done += static_cast<int>(n);
    position += n;
  }
  return done;
}

GiflibImageReader::~GiflibImageReader() { close(); }

void GiflibImageReader::close() {
  if (!gif_) return;
  int error = 0;
  DGifCloseFile(gif_, &error);
  gif_ = nullptr;
}

bool GiflibImageReader::open(const Tessa::ImageFileReader& file, const GifImageInfo& info) {
  // Reopening must release the previous giflib handle first.
  close();
  if (!info.found || info.minimumCodeSize < kMinCodeSize || info.minimumCodeSize > kMaxCodeSize) return false;
  source_ = Source();
  source_.file = &file;
  source_.headerBytes = kGifHeaderBytes + info.globalTableBytes;
  source_.imageAt = info.separatorAt;
  int error = 0;
  gif_ = DGifOpen(&source_, readFromSource, &error);
  if (!gif_) return false;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  // The separator directly follows the header bytes in this view, so the first record must be the
  // image.
  if (DGifGetRecordType(gif_, &type) != GIF_OK || type != IMAGE_DESC_RECORD_TYPE ||
      DGifGetImageDesc(gif_) != GIF_OK || gif_->Image.Width != info.width || gif_->Image.Height != info.height) {
    close();
    return false;
  }
  return true;
}

bool GiflibImageReader::readLine(uint8_t* line, int32_t width) {
  return gif_ && DGifGetLine(gif_, line, width) == GIF_OK;
}

}  // namespace TessaCodecs
