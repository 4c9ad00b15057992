#pragma once

#include "tessa/tessa_export.h"

// The codecs of this build, in the order the module registers them, which
// is the order identification asks them in: BMP, CALS, FLIC, GIF, IG4,
// JFIF, PCX, PICT, RLC, Targa, TIFF, PNG. Tools and the shell module
// register exactly this list.

#include <memory>
#include <vector>

#include "tessa/codec/format_codec.h"

namespace Tessa {

class TESSASettingsInterface;

class TESSA_EXPORT CodecList {
 public:
  // Creates every codec of the build.
  CodecList();
  ~CodecList();
  CodecList(const CodecList&) = delete;
  CodecList& operator=(const CodecList&) = delete;

  int size() const { return static_cast<int>(codecs_.size()); }
  ImageFormatCodec* at(int index) const { return codecs_[static_cast<size_t>(index)].get(); }

  // Registers every codec, in order, with the session; false when the
  // session refused one. The codecs stay owned by the list, which must
  // outlive the session's use of them.
  bool registerWith(TESSASettingsInterface& session) const;

 private:
  std::vector<std::unique_ptr<ImageFormatCodec>> codecs_;
};

}  // namespace Tessa
