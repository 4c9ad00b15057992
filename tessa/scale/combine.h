#pragma once
// How the resampling filters combine the samples a contribution list
// names: weighted sums from 0.5, truncated and clamped, with the alpha
// rule of 32-bit RGB and the no-data rule of floating-point samples.
// `pixel(k)` gives the bytes of contributor k, `weight(k)` its weight.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace Tessa {
namespace Combine {

inline int64_t truncClamp(double sum, int64_t maximum) {
  if (!(sum > 0)) return 0;
  if (sum >= static_cast<double>(maximum)) return maximum;
  return static_cast<int64_t>(sum);
}

template <class Weight, class Pixel>
uint8_t gray(int32_t count, Weight weight, Pixel pixel) {
  double sum = 0.5;
  for (int32_t k = 0; k < count; ++k) sum += weight(k) * pixel(k)[0];
  return static_cast<uint8_t>(truncClamp(sum, 255));
}

template <class Weight, class Pixel>
uint16_t data16(int32_t count, Weight weight, Pixel pixel, int64_t maximum) {
  double sum = 0.5;
  for (int32_t k = 0; k < count; ++k) {
    uint16_t v;
    std::memcpy(&v, pixel(k), 2);
    sum += weight(k) * v;
  }
  return static_cast<uint16_t>(truncClamp(sum, maximum));
}

// With `alphaRule` (bits used 32), transparent contributors lend the
// colour of their nearest opaque neighbour in the list and pull the alpha
// down; the result is then fully opaque or fully transparent.
template <class Weight, class Pixel>
void rgba(int32_t count, Weight weight, Pixel pixel, bool alphaRule, uint8_t* out) {
  bool anyTransparent = false, anyOpaque = false;
  int32_t firstTransparent = -1;
  if (alphaRule) {
    for (int32_t k = 0; k < count; ++k) {
      if (pixel(k)[3] == 0) {
        anyTransparent = true;
        if (firstTransparent < 0) firstTransparent = k;
      } else {
        anyOpaque = true;
      }
    }
  }
  double sum[4] = {0.5, 0.5, 0.5, 0.5};
  if (!anyTransparent) {
    for (int32_t k = 0; k < count; ++k) {
      double w = weight(k);
      const uint8_t* p = pixel(k);
      for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
    }
    for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(truncClamp(sum[c], 255));
    return;
  }
  if (!anyOpaque) {
    std::memcpy(out, pixel(firstTransparent), 4);
    return;
  }
  for (int32_t k = 0; k < count; ++k) {
    double w = weight(k);
    const uint8_t* p = pixel(k);
    if (p[3] != 0) {
      for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
      continue;
    }
    const uint8_t* near = nullptr;
    for (int32_t step = 1; !near && step < count; ++step) {
      if (k + step < count && pixel(k + step)[3] != 0) near = pixel(k + step);
      else if (k - step >= 0 && pixel(k - step)[3] != 0) near = pixel(k - step);
    }
    for (int c = 0; c < 3; ++c) sum[c] += w * near[c];
    sum[3] += -10 * w;
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(truncClamp(sum[c], 255));
  out[3] = truncClamp(sum[3], 255) > 108 ? 255 : 0;
}

template <class Weight, class Pixel>
float float32(int32_t count, Weight weight, Pixel pixel, std::optional<float> noData) {
  auto value = [&](int32_t k) {
    float v;
    std::memcpy(&v, pixel(k), 4);
    return v;
  };
  double sum = 0, noDataWeight = 0, total = 0, best = 0;
  float low = 0, high = 0;
  bool anyValid = false;
  int32_t heaviest = -1;
  for (int32_t k = 0; k < count; ++k) {
    double w = weight(k);
    float v = value(k);
    total += w;
    if (noData && v == *noData) {
      noDataWeight += w;
      continue;
    }
    sum += w * v;
    if (!anyValid || v < low) low = v;
    if (!anyValid || v > high) high = v;
    if (heaviest < 0 || w > best) {
      heaviest = k;
      best = w;
    }
    anyValid = true;
  }
  if (!anyValid) return noData ? *noData : 0.0f;
  if (noData && noDataWeight != 0) {
    if (noDataWeight > total / 2) return *noData;
    sum += noDataWeight * value(heaviest);
  }
  return static_cast<float>(std::clamp(sum, static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace Combine
}  // namespace Tessa
