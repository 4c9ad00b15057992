/*
 * Produces and inspects JPEG data through direct libjpeg calls, as a reference for the codec's own
 * results. One path compresses a described image into a string; the other parses a header through
 * a small owning struct, from which callers take a table, a flag or, after full decoding, the
 * pixels. Both use libjpeg's standard error manager, which ends the process on a fatal error, so
 * the inputs must be well formed.
 */
#include "jpeg_builder.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace JfifTest {

std::string makeJpeg(const JpegSpec& layout) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates this buffer and may replace it as it grows, so the pointer and size are
  // final only after jpeg_finish_compress. The caller has to free it.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(layout.width);
  c.image_height = static_cast<JDIMENSION>(layout.height);
  int components = 3;
  switch (layout.kind) {
    case Kind::kGray: components = 1; c.in_color_space = JCS_GRAYSCALE; break;
    case Kind::kRgb: components = 3; c.in_color_space = JCS_RGB; break;
    case Kind::kCmyk: components = 4; c.in_color_space = JCS_CMYK; break;
    case Kind::kTwoComponents: components = 2; c.in_color_space = JCS_UNKNOWN; break;
  }
  c.input_components = components;
  // Derives the settings from in_color_space, which must therefore be set first. Quality,
  // progression, markers and density have to follow, or this call would overwrite them.
  jpeg_set_defaults(&c);
  if (layout.kind == Kind::kTwoComponents) jpeg_set_colorspace(&c, JCS_UNKNOWN);
  jpeg_set_quality(&c, layout.quality, TRUE);
  // The scan script depends on the number of components, so the colour space must be settled by
  // now.
  if (layout.progressive) jpeg_simple_progression(&c);
  c.write_JFIF_header = layout.jfifMarker ? TRUE : FALSE;
  if (layout.kind == Kind::kCmyk) c.write_Adobe_marker = layout.adobeMarker ? TRUE : FALSE;
  c.density_unit = static_cast<UINT8>(layout.densityUnit);
  c.X_density = static_cast<UINT16>(layout.xDensity);
  c.Y_density = static_cast<UINT16>(layout.yDensity);
  jpeg_start_compress(&c, TRUE);
  // Extra markers are allowed only between jpeg_start_compress and the first scan line.
  for (const std::string& text : layout.comments)
    jpeg_write_marker(&c, JPEG_COM, reinterpret_cast<const JOCTET*>(text.data()),
                      static_cast<unsigned>(text.size()));
  std::vector<JSAMPLE> row(static_cast<size_t>(layout.width * components));
  for (int y = 0; y < layout.height; ++y) {
    // Without a sample function, pixel (2, 1) gets 2 * 7 + 1 * 3 + 60 = 77 in component 1; the
    // mask wraps larger sums.
    for (int x = 0; x < layout.width; ++x)
      for (int k = 0; k < components; ++k)
        row[static_cast<size_t>(x * components + k)] =
            layout.sample ? layout.sample(x, y, k) : static_cast<JSAMPLE>((x * 7 + y * 3 + k * 60) & 0xFF);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  // The bytes are copied before the buffer goes, since jpeg_destroy_compress does not release it.
  // The explicit size matters because JPEG data contains zero bytes.
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

namespace {

// Keeps a pointer to its own err and to the caller's bytes, so it must stay where it was built and
// the string must outlive it.
struct Reader {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  explicit Reader(const std::string& jpeg) {
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
  }
  ~Reader() { jpeg_destroy_decompress(&d); }
};

}  // namespace

std::vector<uint8_t> referenceDecode(const std::string& jpeg, int denominator, int& width,
                                     int& height, int& components) {
  Reader r(jpeg);
  r.d.dct_method = JDCT_FLOAT;
  r.d.scale_num = 1;
  r.d.scale_denom = static_cast<unsigned>(denominator);
  // jpeg_read_header has chosen a default by now, and the choice is fixed once decompression
  // starts. libjpeg has no conversion from CMYK to RGB, so CMYK files do not belong here.
  if (r.d.out_color_space != JCS_GRAYSCALE) r.d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&r.d);
  // The scaled size is rounded up: a width of 9 at denominator 2 gives 5.
  width = static_cast<int>(r.d.output_width);
  height = static_cast<int>(r.d.output_height);
  components = r.d.output_components;
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height * components));
  while (r.d.output_scanline < r.d.output_height) {
    JSAMPROW p = pixels.data() + static_cast<size_t>(r.d.output_scanline) * width * components;
    jpeg_read_scanlines(&r.d, &p, 1);
  }
  jpeg_finish_decompress(&r.d);
  return pixels;
}

std::vector<unsigned> lumaTable(const std::string& jpeg) {
  Reader r(jpeg);
  std::vector<unsigned> table;
  // The header alone loads the tables. libjpeg's default setup puts luminance in slot 0; an empty
  // slot gives an empty result.
  if (r.d.quant_tbl_ptrs[0])
    for (int i = 0; i < DCTSIZE2; ++i) table.push_back(r.d.quant_tbl_ptrs[0]->quantval[i]);
  return table;
}

bool isProgressive(const std::string& jpeg) {
  Reader r(jpeg);
  return r.d.progressive_mode == TRUE;
}

}  // namespace JfifTest
