/* The least a JPEG decode costs: libjpeg at 1/D with the float transform,
 * RGBA output, four scanlines at a time, rows discarded.
 * usage: jpeg_loop IN.jpg D */
#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* in = fopen(argv[1], "rb");
  if (!in) return 1;
  struct jpeg_decompress_struct d;
  struct jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, in);
  jpeg_read_header(&d, TRUE);
  d.scale_num = 1;
  d.scale_denom = (unsigned)atoi(argv[2]);
  d.dct_method = JDCT_FLOAT;
  if (d.out_color_space != JCS_GRAYSCALE) d.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&d);
  size_t stride = (size_t)d.output_width * d.output_components;
  JSAMPLE* block = malloc(4 * stride);
  JSAMPROW rows[4] = {block, block + stride, block + 2 * stride, block + 3 * stride};
  unsigned long sum = 0;
  while (d.output_scanline < d.output_height) {
    jpeg_read_scanlines(&d, rows, 4);
    sum += block[0];
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  fclose(in);
  free(block);
  return sum == 1 ? 3 : 0; /* keeps the rows from being optimised away */
}
