#pragma once
// The JFIF codec's properties: density, comments, progressive output and
// compression quality.

#include <cstdint>
#include <string>

#include "tessa/codec/property_values.h"

namespace Tessa {

// Codec text ids.
enum JfifText : int32_t {
  kJfifTextFormat = 7100,
  kJfifTextShortName = 7101,
  kJfifTextCredits = 7102,
  kJfifTextVariant = 7103,
  kJfifTextComment = 7106,
  kJfifTextCommentDescription = 7107,
  kJfifTextProgressive = 7108,
  kJfifTextProgressiveDescription = 7109,
  kJfifTextQuality = 7110,
  kJfifTextQualityDescription = 7111,
};

// Density unit codes of the JFIF density property.
enum JfifDensityUnit : int32_t { kJfifNoUnit = 0, kJfifPerCentimetre = 1, kJfifPerInch = 2 };

inline constexpr int32_t kJfifCommentReadLimit = 65500;
inline constexpr int32_t kJfifCommentWriteLimit = 65530;

class JfifDensity : public FormatCodecDensity {
 public:
  JfifDensity(double x, double y, int32_t unit);
  FormatCodecPropertyInterface* clone() const override;
};

class JfifComment : public FormatCodecStringProperty {
 public:
  // `bytes` need not end in a zero; one is added.
  JfifComment(const void* bytes, int32_t length);
  FormatCodecPropertyInterface* clone() const override;
};

// A comment's bytes, without the terminating zero its text carries.
std::string commentBytes(const FormatCodecStringProperty& comment);

class JfifProgressiveOutput : public FormatCodecBooleanProperty {
 public:
  explicit JfifProgressiveOutput(bool value = false);
  FormatCodecPropertyInterface* clone() const override;
};

class JfifCompression : public FormatCodecIntProperty {
 public:
  explicit JfifCompression(int32_t quality = 100);
  FormatCodecPropertyInterface* clone() const override;
};

// The name texts, loaded once per call.
StringBuffer jfifText(int32_t id);

}  // namespace Tessa
