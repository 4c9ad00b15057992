// zel-jfiftool: drives the JPEG codec and the scaling filters for the
// integration tests and benchmarks.
//
//   zel-jfiftool decode IN OUT.pnm [--reduce MINW MINH]
//   zel-jfiftool scale IN OUT.pnm FACTOR CODE
//   zel-jfiftool info IN
//   zel-jfiftool rows IN D        (decodes at 1/D and drops the rows)
//   zel-jfiftool write IN.pnm OUT.jpg [--quality Q] [--progressive]
//                [--comment TEXT]... [--density UNIT X Y]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "tessa/codec/property_values.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/jfif/jfif_properties.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"

using namespace Tessa;

namespace {

// Returns 2, which lets a script tell a bad command line from a failed run, since failures return
// 1.
int usage() {
  std::fputs("usage: zel-jfiftool decode|scale|info|write ...\n", stderr);
  return 2;
}

// Takes the size and colour kind from the provider first, writes the header from them, then pulls
// rows until none remain, so the header's height has to match the rows the provider still holds.
// Gray gives P5 with one byte per pixel, everything else P6 with three. False means the file could
// not be opened or closed.
bool writePnm(const std::string& path, RowProviderInterface& rows) {
  Size size = rows.size();
  bool gray = rows.dataModel().colourKind() == kColourGray;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  std::fprintf(out, "P%c\n%d %d\n255\n", gray ? '5' : '6', size.width, size.height);
  DataBuffer buffer(rows.bytesPerRow());
  // PNM rows carry no padding: three colour pixels take 9 bytes here, while the delivered row uses
  // 12 for them.
  std::vector<uint8_t> line(static_cast<size_t>(size.width) * (gray ? 1 : 3));
  while (rows.rowsRemaining() > 0) {
    rows.getNextRow(buffer);
    for (int32_t x = 0; x < size.width; ++x) {
      if (gray) {
        line[x] = buffer.data()[x];
      } else {
        // Delivered colour pixels are four bytes apart and the fourth is dropped: pixel 2 is read
        // from bytes 8 to 10 and lands at 6 to 8.
        for (int c = 0; c < 3; ++c) line[3 * x + c] = buffer.data()[4 * x + c];
      }
    }
    std::fwrite(line.data(), 1, line.size(), out);
  }
  // Closing flushes what stdio still buffers, so a failure at that last moment is reported as
  // well.
  return std::fclose(out) == 0;
}

// Keeps a comment on one output line. A newline becomes \x0a, and the backslash itself becomes
// \x5c so that an escape can't be confused with literal text. Bytes from 0x80 up pass through
// unchanged.
std::string escaped(const std::string& text) {
  std::string out;
  char hex[8];
  // The loop variable must be unsigned: with a signed char, bytes from 0x80 up would be negative
  // and count as control characters.
  for (unsigned char ch : text) {
    if (ch < 0x20 || ch == 0x7F || ch == '\\') {
      std::snprintf(hex, sizeof hex, "\\x%02x", ch);
      out += hex;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

int info(FileReadDescriptor& d) {
  Size size = d.size();
  std::printf("size %d %d\nmodel %d %d\n", size.width, size.height, d.dataModel().colourKind(),
              d.dataModel().bitsUsed());
  // The iterator is owned here, while the pointers from at() are only borrowed and must not be
  // deleted. Properties that are neither density nor string are passed over.
  std::unique_ptr<FormatCodecPropertySetIterator> all(d.properties());
  for (int32_t i = 0; i < all->count(); ++i) {
    FormatCodecPropertyInterface* p = all->at(i);
    if (auto* density = dynamic_cast<FormatCodecDensity*>(p))
      std::printf("density %d %g %g\n", density->unit(), density->xResolution(), density->yResolution());
    else if (auto* comment = dynamic_cast<FormatCodecStringProperty*>(p))
      std::printf("comment %s\n", escaped(commentBytes(*comment)).c_str());
  }
  return 0;
}

// Rows of a binary PNM (P5 or P6) held in memory.
class PnmRows : public RowIteratorInterface {
 public:
  // A '#' line in the header makes the number extraction fail, which leaves a zero behind, so such
  // a file is refused.
  bool load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> width_ >> height_ >> maxval;
    // Exactly one whitespace byte separates the header from the samples. Skipping more could
    // swallow pixels whose value happens to be a space or newline.
    in.get();
    if ((magic != "P5" && magic != "P6") || width_ < 1 || height_ < 1 || maxval != 255) return false;
    gray_ = magic == "P5";
    // The cast comes first so that the product is not formed in 32 bits; 50000 x 50000 would
    // already overflow an int.
    pixels_.resize(static_cast<size_t>(width_) * height_ * (gray_ ? 1 : 3));
    in.read(reinterpret_cast<char*>(pixels_.data()), static_cast<std::streamsize>(pixels_.size()));
    // A short file is refused; bytes after the last pixel are ignored.
    return static_cast<size_t>(in.gcount()) == pixels_.size();
  }
  bool gray() const { return gray_; }
  // Size of a row as handed out, not as stored: a colour row of width 5 is 15 bytes in memory and
  // 20 here.
  int32_t rowBytes() const override { return width_ * (gray_ ? 1 : 4); }
  // Copies the current row without moving on, so next() has to be called between rows. The fourth
  // byte of each colour pixel is filled with 255.
  void copyRow(DataBuffer& b) override {
    const uint8_t* src = pixels_.data() + static_cast<size_t>(row_) * width_ * (gray_ ? 1 : 3);
    for (int32_t x = 0; x < width_; ++x) {
      if (gray_) {
        b.data()[x] = src[x];
      } else {
        for (int c = 0; c < 3; ++c) b.data()[4 * x + c] = src[3 * x + c];
        b.data()[4 * x + 3] = 255;
      }
    }
  }
  // Steps first, then tells whether the new row exists: with two rows it returns true, then false.
  // After false, row_ is past the pixels and copyRow() must wait for start().
  bool next() override { return ++row_ < height_; }
  int32_t numRows() const override { return height_; }
  int32_t numColumns() const override { return width_; }
  void start() override { row_ = 0; }
  void finish() override {}

 private:
  int32_t width_ = 0, height_ = 0, row_ = 0;
  bool gray_ = false;
  std::vector<uint8_t> pixels_;
};

// Turns each option into a property on the frame before writeFrame() runs. An unknown option, or
// one lacking its values, ends in usage() with no frame written. The frame is declared after the
// file that created it, so it is destroyed first.
int write(const JfifFormatCodec& codec, int argc, char** argv) {
  PnmRows rows;
  if (!rows.load(argv[2])) {
    std::fputs("zel-jfiftool: cannot read the PNM input\n", stderr);
    return 1;
  }
  std::unique_ptr<WriteImageFileInterface> file(codec.createWriter());
  file->setFileSpecifier(FileSpecifier::forPath(argv[3]));
  std::unique_ptr<WriteImageFileFrameInterface> frame(file->createFrame());
  frame->setColourKind(rows.gray() ? kColourGray : kColourRgb);
  // Height comes first in this call.
  frame->setSize(rows.numRows(), rows.numColumns());
  for (int i = 4; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--quality" && i + 1 < argc) {
      frame->addProperty(JfifCompression(std::atoi(argv[++i])));
    } else if (arg == "--progressive") {
      frame->addProperty(JfifProgressiveOutput(true));
    } else if (arg == "--comment" && i + 1 < argc) {
      std::string text = argv[++i];
      frame->addProperty(JfifComment(text.data(), static_cast<int32_t>(text.size())));
    } else if (arg == "--density" && i + 3 < argc) {
      // The unit is first on the command line but last in the constructor: "1 300 200" becomes
      // (300, 200, 1). The three values are then skipped together.
      int unit = std::atoi(argv[i + 1]);
      frame->addProperty(JfifDensity(std::atof(argv[i + 2]), std::atof(argv[i + 3]), unit));
      i += 3;
    } else {
      return usage();
    }
  }
  file->writeFrame(*frame, rows);
  return 0;
}

int run(const JfifFormatCodec& codec, int argc, char** argv) {
  std::string command = argv[1];
  // Handled before the descriptor is opened, because for this command argv[2] is a PNM to be read
  // by PnmRows.
  if (command == "write") return argc >= 4 ? write(codec, argc, argv) : usage();
  FileReadDescriptor d(FileSpecifier::forPath(argv[2]));
  if (command == "info") return info(d);
  if (argc < 4) return usage();
  if (command == "rows") {
    int32_t denominator = std::max(1, std::atoi(argv[3]));
    Size full = d.size(), minimum;
    // Rounds up so that the minimum is not below the exact fraction: 1001 at 1/4 gives 1004 / 4 =
    // 251, where plain division would give 250.
    minimum.width = (full.width + denominator - 1) / denominator;
    minimum.height = (full.height + denominator - 1) / denominator;
    std::unique_ptr<RowProviderInterface> rows(denominator == 1 ? d.createRowProvider()
                                                                 : d.createReducedRowProvider(minimum));
    DataBuffer buffer(rows->bytesPerRow());
    unsigned sum = 0;
    while (rows->rowsRemaining() > 0) {
      rows->getNextRow(buffer);
      sum += buffer.data()[0];
    }
    // The first byte of each row feeds the exit status, so the decoded data has a visible use. The
    // status is 0 unless the sum is exactly 1.
    return sum == 1 ? 3 : 0;
  }
  std::unique_ptr<RowProviderInterface> rows;
  if (command == "decode") {
    if (argc >= 7 && std::strcmp(argv[4], "--reduce") == 0) {
      Size minimum;
      minimum.width = std::atoi(argv[5]);
      minimum.height = std::atoi(argv[6]);
      rows.reset(d.createReducedRowProvider(minimum));
    } else {
      rows.reset(d.createRowProvider());
    }
  } else if (command == "scale" && argc >= 6) {
    rows.reset(d.createScaledRowProvider(std::atof(argv[4]), std::atoi(argv[5])));
  } else {
    return usage();
  }
  if (!rows) {
    std::fputs("zel-jfiftool: no rows\n", stderr);
    return 1;
  }
  return writePnm(argv[3], *rows) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  char dir[] = "/tmp/zel-jfiftool-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  // The page file sits in a directory of its own and has to be unlinked before rmdir, which
  // removes only empty directories.
  std::string page = std::string(dir) + "/page.tmp";
  int rc = 1;
  try {
    TESSASession* session = TESSASession::initialize(FileSpecifier::forPath(page), 0);
    JfifFormatCodec codec;
    session->registerFormatCodec(&codec);
    rc = run(codec, argc, argv);
    TESSASession::terminate();
  } catch (TESSAException* e) {
    // The library throws pointers, so the handler takes ownership and frees the exception when it
    // leaves.
    std::unique_ptr<TESSAException> owned(e);
    std::fprintf(stderr, "zel-jfiftool: %s\n", e->text().c_str());
    TESSASession::terminate();
    rc = 1;
  }
  ::unlink(page.c_str());
  ::rmdir(dir);
  return rc;
}
