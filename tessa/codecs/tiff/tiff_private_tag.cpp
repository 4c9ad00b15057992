#include <cstring>

#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_properties.h"

namespace Tessa {

namespace {

StringBuffer nameOf(uint32_t tag) {
  StringBuffer name;
  TiffFormatCodec::privateTagPropertyName(tag, name);
  return name;
}

// Sets a single value of a registered field, passed as its varargs type.
bool setSingle(TIFF* tif, uint32_t tag, int32_t type, const uint8_t* v) {
  switch (type) {
    case TIFF_BYTE:
    case TIFF_UNDEFINED: return TIFFSetField(tif, tag, int(v[0])) == 1;
    case TIFF_SBYTE: return TIFFSetField(tif, tag, int(int8_t(v[0]))) == 1;
    case TIFF_SHORT: {
      uint16_t x;
      std::memcpy(&x, v, 2);
      return TIFFSetField(tif, tag, int(x)) == 1;
    }
    case TIFF_SSHORT: {
      int16_t x;
      std::memcpy(&x, v, 2);
      return TIFFSetField(tif, tag, int(x)) == 1;
    }
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_IFD: {
      uint32_t x;
      std::memcpy(&x, v, 4);
      return TIFFSetField(tif, tag, x) == 1;
    }
    default: return false;
  }
}

}  // namespace

TiffPrivateTag::TiffPrivateTag(uint32_t tag, int32_t dataType, uint32_t count, int32_t valueSize,
                               std::vector<uint8_t> bytes)
    : FormatCodecPropertyInterface(kPropertyNamed, kValueStructured, nameOf(tag), tiffText(14175)),
      tag_(tag),
      dataType_(dataType >= 1 && dataType <= 12 ? dataType : TIFF_UNDEFINED),
      count_(count),
      valueSize_(valueSize),
      bytes_(std::move(bytes)) {}

FormatCodecPropertyInterface* TiffPrivateTag::clone() const { return new TiffPrivateTag(*this); }

TiffPrivateTag* TiffPrivateTag::read(TIFF* tif, uint32_t tag) {
  const TIFFField* f = TIFFFindField(tif, tag, TIFF_ANY);
  if (!f || !(TIFFFieldIsAnonymous(f) || tag >= 32768)) return nullptr;
  const int32_t type = TIFFFieldDataType(f);
  const int size = TIFFFieldSetGetSize(f);
  if (type < 1 || type > 12 || size <= 0 || size > 8) return nullptr;
  const uint8_t* data = nullptr;
  uint32_t count = 0;
  if (type == TIFF_ASCII && !TIFFFieldPassCount(f)) {
    char* text = nullptr;
    if (!TIFFGetField(tif, tag, &text) || !text) return nullptr;
    count = uint32_t(std::strlen(text) + 1);
    data = reinterpret_cast<const uint8_t*>(text);
  } else if (TIFFFieldPassCount(f)) {
    void* values = nullptr;
    if (TIFFFieldSetGetCountSize(f) == 2) {
      uint16_t n = 0;
      if (!TIFFGetField(tif, tag, &n, &values)) return nullptr;
      count = n;
    } else {
      if (!TIFFGetField(tif, tag, &count, &values)) return nullptr;
    }
    data = static_cast<const uint8_t*>(values);
  } else if (TIFFFieldReadCount(f) == 1) {
    static thread_local uint8_t single[8];
    std::memset(single, 0, sizeof single);
    if (!TIFFGetField(tif, tag, single)) return nullptr;
    count = 1;
    data = single;
  } else {
    void* values = nullptr;
    if (TIFFFieldReadCount(f) <= 0 || !TIFFGetField(tif, tag, &values)) return nullptr;
    count = uint32_t(TIFFFieldReadCount(f));
    data = static_cast<const uint8_t*>(values);
  }
  if (!data || count == 0 || uint64_t(count) * size > (uint64_t(1) << 24)) return nullptr;
  return new TiffPrivateTag(tag, type, count, size,
                            std::vector<uint8_t>(data, data + size_t(count) * size_t(size)));
}

bool TiffPrivateTag::writeTags(TIFF* tif) const {
  const TIFFField* f = TIFFFindField(tif, tag_, TIFF_ANY);
  if (!f) {
    static char name[] = "PrivateTag";
    const bool ascii = dataType_ == TIFF_ASCII;
    TIFFFieldInfo info = {tag_,   TIFF_VARIABLE2, TIFF_VARIABLE2, TIFFDataType(dataType_), FIELD_CUSTOM,
                          1,      static_cast<unsigned char>(ascii ? 0 : 1), name};
    if (TIFFMergeFieldInfo(tif, &info, 1) != 0) return false;
    f = TIFFFindField(tif, tag_, TIFF_ANY);
    if (!f) return false;
  }
  // The registered layout holds: same type and value size, or nothing.
  if (TIFFFieldDataType(f) != dataType_ || TIFFFieldSetGetSize(f) != valueSize_) return false;
  if (bytes_.size() != size_t(count_) * size_t(valueSize_)) return false;
  if (dataType_ == TIFF_ASCII && !TIFFFieldPassCount(f)) {
    std::string text(bytes_.begin(), bytes_.end());
    return TIFFSetField(tif, tag_, text.c_str()) == 1;
  }
  if (TIFFFieldPassCount(f)) {
    if (TIFFFieldSetGetCountSize(f) == 2)
      return count_ <= 65535 && TIFFSetField(tif, tag_, uint16_t(count_), bytes_.data()) == 1;
    return TIFFSetField(tif, tag_, count_, bytes_.data()) == 1;
  }
  if (TIFFFieldReadCount(f) == 1) return count_ == 1 && setSingle(tif, tag_, dataType_, bytes_.data());
  return int(count_) == TIFFFieldReadCount(f) && TIFFSetField(tif, tag_, bytes_.data()) == 1;
}

}  // namespace Tessa
