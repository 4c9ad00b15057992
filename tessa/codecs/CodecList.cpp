/*
 * Creates the codecs once, in the constructor, and later lends them to a session as plain
 * pointers. The order of the constructor's lines is also the index order of at() and the order of
 * registration, so moving a line changes which codec is asked first about a file.
 */
#include "tessa/codecs/CodecList.h"

#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/cals/cals_codec.h"
#include "tessa/codecs/flic/flic_codec.h"
#include "tessa/codecs/gif/gif_codec.h"
#include "tessa/codecs/ig4/ig4_codec.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/codecs/pict/pict_codec.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/codecs/rlc/rlc_codec.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/session/session.h"

namespace Tessa {

CodecList::CodecList() {
  // One line per codec, in identification order.
  codecs_.emplace_back(new BmpFormatCodec());
  codecs_.emplace_back(new CalsFormatCodec());
  codecs_.emplace_back(new FlicFormatCodec());
  codecs_.emplace_back(new GifFormatCodec());
  codecs_.emplace_back(new Ig4FormatCodec());
  codecs_.emplace_back(new JfifFormatCodec());
  codecs_.emplace_back(new PcxFormatCodec());
  codecs_.emplace_back(new PictFormatCodec());
  codecs_.emplace_back(new RlcFormatCodec());
  codecs_.emplace_back(new TargaFormatCodec());
  codecs_.emplace_back(new TiffFormatCodec(0));
  codecs_.emplace_back(new PngFormatCodec());
}

CodecList::~CodecList() = default;

bool CodecList::registerWith(TESSASettingsInterface& session) const {
  bool all = true;
  // The call stands before && so that a refusal does not skip the codecs after it: if the second
  // is refused, the third is still offered and the answer is false.
  for (const auto& codec : codecs_) all = session.registerFormatCodec(codec.get()) && all;
  return all;
}

}  // namespace Tessa
