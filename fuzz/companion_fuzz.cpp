// Feeds arbitrary bytes to the companion-file readers: the input is the
// world, tab and resource file of one image in turn.

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/scratch_dir.h"
#include "tessa/correlation/correlation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static zelfuzz::ScratchDir scratch;
  const std::string path = scratch.write("companion", data, size);
  const Tessa::FileSpecifier image = Tessa::FileSpecifier::forPath(path + ".tif");
  Tessa::FormatCodecWorldCorrelation world(image);
  Tessa::FormatCodecTabCorrelation tab(image);
  Tessa::FormatCodecResourceCorrelation resource(image);
  Tessa::FormatCodecExternalCorrelation* all[] = {&world, &tab, &resource};
  for (Tessa::FormatCodecExternalCorrelation* c : all) {
    c->setCompanionFile(Tessa::FileSpecifier::forPath(path));
    c->setImageSize(size % 7 == 0 ? 0 : 480, 640);
    c->read();
  }
  return 0;
}
