/*
 * Builds the codec's property objects by giving the generic property classes their names,
 * descriptions and ranges from the codec text table. Comments need the most care: their raw bytes
 * gain a terminating zero on the way in, and commentBytes takes it off again on the way out. Each
 * clone() returns a new copy on the heap.
 */
#include "tessa/codecs/jfif/jfif_properties.h"

#include <algorithm>
#include <vector>

#include "tessa/codec/codec_texts.h"

namespace Tessa {

StringBuffer jfifText(int32_t id) {
  StringBuffer out;
  loadCodecText(id, out);
  return out;
}

JfifDensity::JfifDensity(double x, double y, int32_t unit)
    : FormatCodecDensity(StringBuffer(), StringBuffer(), x, y, unit) {}

FormatCodecPropertyInterface* JfifDensity::clone() const { return new JfifDensity(*this); }

namespace {

// The terminator is counted in the length: three bytes "abc" become a text of length 4. A negative
// length is treated as empty, leaving just the zero.
StringBuffer commentText(const void* bytes, int32_t length) {
  if (length < 0) length = 0;
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  if (length > 0) std::copy_n(static_cast<const char*>(bytes), length, text.data());
  return StringBuffer(length + 1, text.data(), StringBuffer::kMultiByte);
}

}  // namespace

JfifComment::JfifComment(const void* bytes, int32_t length)
    : FormatCodecStringProperty(kPropertyNamed, jfifText(kJfifTextComment),
                                jfifText(kJfifTextCommentDescription), commentText(bytes, length),
                                kJfifCommentWriteLimit) {}

FormatCodecPropertyInterface* JfifComment::clone() const { return new JfifComment(*this); }

// Removes at most one trailing zero and works by length, so zeros inside a comment survive. A text
// of length 4 holding "abc" and its terminator gives 3 bytes; an empty text gives an empty string.
std::string commentBytes(const FormatCodecStringProperty& comment) {
  const StringBuffer& t = comment.text();
  if (t.length() <= 0 || !t.data()) return std::string();
  std::string bytes(t.data(), static_cast<size_t>(t.length()));
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return bytes;
}

JfifProgressiveOutput::JfifProgressiveOutput(bool value)
    : FormatCodecBooleanProperty(kPropertyNamed, jfifText(kJfifTextProgressive),
                                 jfifText(kJfifTextProgressiveDescription), value) {}

FormatCodecPropertyInterface* JfifProgressiveOutput::clone() const {
  return new JfifProgressiveOutput(*this);
}

JfifCompression::JfifCompression(int32_t quality)
    : FormatCodecIntProperty(kPropertyCompression, jfifText(kJfifTextQuality),
                             jfifText(kJfifTextQualityDescription), 0, 100, quality) {
  setIntegers(3, 1);
}

FormatCodecPropertyInterface* JfifCompression::clone() const { return new JfifCompression(*this); }

}  // namespace Tessa
