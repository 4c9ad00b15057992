#include "tessa/codecs/CodecList.h"

#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/session/session.h"

namespace Tessa {

CodecList::CodecList() {
  // One line per codec, in identification order.
  codecs_.emplace_back(new BmpFormatCodec());
  codecs_.emplace_back(new JfifFormatCodec());
  codecs_.emplace_back(new PcxFormatCodec());
  codecs_.emplace_back(new TiffFormatCodec(0));
  codecs_.emplace_back(new PngFormatCodec());
}

CodecList::~CodecList() = default;

bool CodecList::registerWith(TESSASettingsInterface& session) const {
  bool all = true;
  for (const auto& codec : codecs_) all = session.registerFormatCodec(codec.get()) && all;
  return all;
}

}  // namespace Tessa
