/*
 * Carries private TIFF tags from one file to another as raw bytes plus type, count and value size.
 * read() asks libtiff how it hands the field over and copies the values out; writeTags() registers
 * the tag on the target handle if it is unknown there, then passes the bytes back in the form the
 * field expects. Both follow the same order of cases (text, counted array, single value, fixed
 * array), because a variadic call with the wrong argument form is undefined behaviour.
 */
#include <cstring>

#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_library.h"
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
  // The bytes have no alignment guarantee, hence memcpy. Narrow values travel as int, as varargs
  // promotion requires; the signed byte 0xFF is widened to -1. Types without a case here, such as
  // floats and rationals, are reported as not written.
  switch (type) {
    case TIFF_BYTE:
    case TIFF_UNDEFINED: return tiff().setField(tif, tag, int(v[0])) == 1;
    case TIFF_SBYTE: return tiff().setField(tif, tag, int(int8_t(v[0]))) == 1;
    case TIFF_SHORT: {
      uint16_t x;
      std::memcpy(&x, v, 2);
      return tiff().setField(tif, tag, int(x)) == 1;
    }
    case TIFF_SSHORT: {
      int16_t x;
      std::memcpy(&x, v, 2);
      return tiff().setField(tif, tag, int(x)) == 1;
    }
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_IFD: {
      uint32_t x;
      std::memcpy(&x, v, 4);
      return tiff().setField(tif, tag, x) == 1;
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

// Returns a new object that the caller owns, or null when the tag is absent, unsuitable or empty.
TiffPrivateTag* TiffPrivateTag::read(TIFF* tif, uint32_t tag) {
  const TIFFField* f = tiff().findField(tif, tag, TIFF_ANY);
  // Accepts fields libtiff has no definition for, and tags from 32768 up, which TIFF reserves for
  // private use.
  if (!f || !(tiff().fieldIsAnonymous(f) || tag >= 32768)) return nullptr;
  const int32_t type = tiff().fieldDataType(f);
  const int size = tiff().fieldSetGetSize(f);
  if (type < 1 || type > 12 || size <= 0 || size > 8) return nullptr;
  const uint8_t* data = nullptr;
  uint32_t count = 0;
  if (type == TIFF_ASCII && !tiff().fieldPassCount(f)) {
    char* text = nullptr;
    if (!tiff().getField(tif, tag, &text) || !text) return nullptr;
    // The count includes the terminating zero, so "abc" gives 4.
    count = uint32_t(std::strlen(text) + 1);
    data = reinterpret_cast<const uint8_t*>(text);
  } else if (tiff().fieldPassCount(f)) {
    void* values = nullptr;
    // libtiff writes the count through the pointer, so the variable must have exactly the width
    // the field declares.
    if (tiff().fieldSetGetCountSize(f) == 2) {
      uint16_t n = 0;
      if (!tiff().getField(tif, tag, &n, &values)) return nullptr;
      count = n;
    } else {
      if (!tiff().getField(tif, tag, &count, &values)) return nullptr;
    }
    data = static_cast<const uint8_t*>(values);
  } else if (tiff().fieldReadCount(f) == 1) {
    static thread_local uint8_t single[8];
    // Clears what an earlier call on this thread left, since a value may fill fewer than eight
    // bytes.
    std::memset(single, 0, sizeof single);
    if (!tiff().getField(tif, tag, single)) return nullptr;
    count = 1;
    data = single;
  } else {
    void* values = nullptr;
    if (tiff().fieldReadCount(f) <= 0 || !tiff().getField(tif, tag, &values)) return nullptr;
    count = uint32_t(tiff().fieldReadCount(f));
    data = static_cast<const uint8_t*>(values);
  }
  // Limits the copy to 16 MiB; the product is formed in 64 bits so that a large count cannot wrap.
  if (!data || count == 0 || uint64_t(count) * size > (uint64_t(1) << 24)) return nullptr;
  // The values belong to libtiff, so they are copied here and survive a change of directory or
  // closing the file.
  return new TiffPrivateTag(tag, type, count, size,
                            std::vector<uint8_t>(data, data + size_t(count) * size_t(size)));
}

bool TiffPrivateTag::writeTags(TIFF* tif) const {
  const TIFFField* f = tiff().findField(tif, tag_, TIFF_ANY);
  if (!f) {
    // Static because libtiff keeps the pointer to the name after registration.
    static char name[] = "PrivateTag";
    const bool ascii = dataType_ == TIFF_ASCII;
    // TIFF_VARIABLE2 means a 32-bit count. Text is registered without a passed count, which leads
    // to the string case below.
    TIFFFieldInfo info = {tag_,   TIFF_VARIABLE2, TIFF_VARIABLE2, TIFFDataType(dataType_), FIELD_CUSTOM,
                          1,      static_cast<unsigned char>(ascii ? 0 : 1), name};
    if (tiff().mergeFieldInfo(tif, &info, 1) != 0) return false;
    f = tiff().findField(tif, tag_, TIFF_ANY);
    if (!f) return false;
  }
  // The registered layout holds: same type and value size, or nothing.
  if (tiff().fieldDataType(f) != dataType_ || tiff().fieldSetGetSize(f) != valueSize_) return false;
  if (bytes_.size() != size_t(count_) * size_t(valueSize_)) return false;
  if (dataType_ == TIFF_ASCII && !tiff().fieldPassCount(f)) {
    // The string supplies a terminator even if the stored bytes have none.
    std::string text(bytes_.begin(), bytes_.end());
    return tiff().setField(tif, tag_, text.c_str()) == 1;
  }
  if (tiff().fieldPassCount(f)) {
    if (tiff().fieldSetGetCountSize(f) == 2)
      return count_ <= 65535 && tiff().setField(tif, tag_, uint16_t(count_), bytes_.data()) == 1;
    return tiff().setField(tif, tag_, count_, bytes_.data()) == 1;
  }
  if (tiff().fieldReadCount(f) == 1) return count_ == 1 && setSingle(tif, tag_, dataType_, bytes_.data());
  return int(count_) == tiff().fieldReadCount(f) && tiff().setField(tif, tag_, bytes_.data()) == 1;
}

}  // namespace Tessa
