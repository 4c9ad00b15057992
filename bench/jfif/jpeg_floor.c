/* The floor of a JPEG thumbnail: libjpeg at the largest 1/D whose size
 * covers the fitted size, the pixels each output pixel covers averaged
 * (each source pixel counts for the output pixel under its centre), and the
 * fitted picture written as a PNG as zel writes thumbnails.
 * usage: jpeg_floor IN.jpg OUT.png BOXW BOXH */
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

/* Fits the picture's aspect into the box first, because that size decides how far libjpeg may
   shrink while decoding. Decoded rows then stream past once, each copied to the output rows whose
   centres fall on it, and the canvas goes to libpng after the JPEG side is closed. Fitted sides
   are truncated but held between 1 and the box side, so a very thin picture keeps one pixel. */
static int side(double v, int limit) {
  double t = trunc(v);
  if (!(t >= 1)) return 1;
  return t >= limit ? limit : (int)t;
}

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  int W = atoi(argv[3]), H = atoi(argv[4]);
  FILE* in = fopen(argv[1], "rb");
  if (!in || W < 1 || H < 1) return 1;
  struct jpeg_decompress_struct d;
  struct jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, in);
  jpeg_read_header(&d, TRUE);
  double a = (double)d.image_width / d.image_height;
  int fw, fh;
  if (a > (double)W / H) {
    fw = W;
    fh = side(W / a, H);
  } else {
    fw = side(H * a, W);
    fh = H;
  }
  int dx = (W - fw) / 2, dy = (H - fh) / 2;
  unsigned denom = 1;
  for (unsigned k = 8; k > 1; k /= 2)
    if ((d.image_width + k - 1) / k >= (unsigned)fw && (d.image_height + k - 1) / k >= (unsigned)fh) {
      denom = k;
      break;
    }
  d.scale_num = 1;
  d.scale_denom = denom;
  d.dct_method = JDCT_FLOAT;
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  int sw = (int)d.output_width, sh = (int)d.output_height;
  (void)dx;
  (void)dy;
  int outW = fw, outH = fh;
  unsigned char* out = malloc((size_t)outW * outH * 3);
  memset(out, 255, (size_t)outW * outH * 3);
  unsigned char* row = malloc((size_t)sw * 3);
  unsigned* column = malloc(sizeof(unsigned) * (size_t)sw);
  unsigned* count = calloc((size_t)fw, sizeof(unsigned));
  unsigned* sums = calloc((size_t)fw * 3, sizeof(unsigned));
  for (int x = 0; x < sw; ++x) {
    column[x] = (unsigned)(((2ull * x + 1) * fw) / (2ull * sw));
    ++count[column[x]];
  }
  unsigned rows = 0;
  for (int y = 0; y < sh; ++y) {
    JSAMPROW r = row;
    jpeg_read_scanlines(&d, &r, 1);
    for (int x = 0; x < sw; ++x)
      for (int c = 0; c < 3; ++c) sums[3 * column[x] + c] += row[3 * x + c];
    ++rows;
    int j = (int)(((2ull * y + 1) * fh) / (2ull * sh));
    int nextJ = (int)(((2ull * (y + 1) + 1) * fh) / (2ull * sh));
    if (y + 1 == sh || nextJ != j) {
      unsigned char* o = out + (size_t)j * outW * 3;
      for (int x = 0; x < fw; ++x) {
        unsigned n = count[x] * rows;
        for (int c = 0; c < 3; ++c) o[3 * x + c] = n ? (unsigned char)((sums[3 * x + c] + n / 2) / n) : 255;
      }
      memset(sums, 0, sizeof(unsigned) * (size_t)fw * 3);
      rows = 0;
    }
  }
  free(column);
  free(count);
  free(sums);
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  fclose(in);

  FILE* f = fopen(argv[2], "wb");
  if (!f) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)outW, (png_uint_32)outH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  /* As zel writes thumbnails: zlib level 1, each row filtered by its left neighbour. */
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int y = 0; y < outH; ++y) png_write_row(png, out + (size_t)y * outW * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  fclose(f);
  free(out);
  free(row);
  return 0;
}
