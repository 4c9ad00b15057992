/*
 * Computes which source pixels, with which weights, make up each target pixel along one axis. The
 * scale s is target size over source size; below 1 the kernel is widened by 1/s so that every
 * source pixel still counts. A derived class supplies value() and support(), and the shared code
 * builds the lists from them.
 */
#include "tessa/scale/resampler.h"

#include <algorithm>
#include <cmath>

namespace Tessa {

namespace {

constexpr double kPi = 3.14159265358979323846;

double sinc(double x) {
  // The limit at 0, where the division would be 0/0.
  if (x == 0) return 1;
  x *= kPi;
  return std::sin(x) / x;
}

}  // namespace

Resampler::~Resampler() = default;

double Resampler::cutOff() const { return 0.0001; }

// With support 3, a scale of 0.5 gives 3 / 0.5 * 2 + 1 = 13 taps, and any scale from 1 up gives 7.
int32_t Resampler::taps(double s) const {
  double r = support();
  if (s < 1) return static_cast<int32_t>(std::floor(r / s * 2 + 1));
  return static_cast<int32_t>(std::floor(r)) * 2 + 1;
}

// Needs s above 0 and n of at least 1. For the triangle with support 1, s = 0.5, i = 0 and a large
// n, j runs from -1 to 2 with weights 0.25, 0.5, 0.25 and 0. The last is dropped and -1 mirrors to
// 1, so pixel 1 is listed twice; entries are not merged.
void Resampler::contributionsAt(double s, int32_t n, int32_t i, ContributionList& out) const {
  out.clear();
  double c = std::min(support(), static_cast<double>(n));
  if (s < 1) c /= s;
  double x = i / s;
  int64_t first = static_cast<int64_t>(std::trunc(x - c + 1));
  int64_t last = static_cast<int64_t>(std::trunc(x + c));
  for (int64_t j = first; j <= last; ++j) {
    double w = s < 1 ? value((x - static_cast<double>(j)) * s) * s : value(x - static_cast<double>(j));
    if (std::fabs(w) <= cutOff()) continue;
    int64_t k = j;
    if (k < 0) k = -k;
    // The right edge repeats its pixel, the left does not: for n = 100, 100 becomes 99, but -1
    // becomes 1.
    if (k >= n) k = 2 * static_cast<int64_t>(n) - k - 1;
    // A source narrower than the kernel mirrors past its other edge.
    k = std::clamp<int64_t>(k, 0, n - 1);
    out.push_back({w, static_cast<int32_t>(k)});
  }
}

void Resampler::computeContributions(double s, int32_t n, int32_t m,
                                     std::vector<ContributionList>& lists) const {
  lists.assign(static_cast<size_t>(std::max(0, m)), ContributionList());
  for (int32_t i = 0; i < m; ++i) contributionsAt(s, n, i, lists[static_cast<size_t>(i)]);
}

double TriangleResampler::value(double t) const {
  t = std::fabs(t);
  return t < 1 ? 1 - t : 0;
}

double CubicResampler::value(double t) const {
  t = std::fabs(t);
  return t < 1 ? (2 * t - 3) * t * t + 1 : 0;
}

double BellResampler::value(double t) const {
  t = std::fabs(t);
  if (t < 0.5) return 0.75 - t * t;
  if (t < 1.5) return 0.5 * (t - 1.5) * (t - 1.5);
  return 0;
}

// Both pieces give 1/6 at t = 1; changing one alone would put a step in the weights.
double BSplineResampler::value(double t) const {
  t = std::fabs(t);
  if (t < 1) return 0.5 * t * t * t - t * t + 2.0 / 3.0;
  if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6;
  return 0;
}

double Lanczos3Resampler::value(double t) const {
  t = std::fabs(t);
  return t < 3 ? sinc(t) * sinc(t / 3) : 0;
}

double MitchellResampler::value(double t) const {
  t = std::fabs(t);
  double t2 = t * t, t3 = t2 * t;
  if (t < 1) return (7 * t3 - 12 * t2 + 16.0 / 3.0) / 6;
  if (t < 2) return (-(7.0 / 3.0) * t3 + 12 * t2 - 20 * t + 32.0 / 3.0) / 6;
  return 0;
}

std::unique_ptr<Resampler> createResampler(int32_t code) {
  switch (code) {
    case kResampleTriangle: return std::make_unique<TriangleResampler>();
    case kResampleCubic: return std::make_unique<CubicResampler>();
    case kResampleBell: return std::make_unique<BellResampler>();
    case kResampleBSpline: return std::make_unique<BSplineResampler>();
    case kResampleLanczos3: return std::make_unique<Lanczos3Resampler>();
    case kResampleMitchell: return std::make_unique<MitchellResampler>();
    default: return nullptr;
  }
}

// Gives 0 for an unknown code or an empty source.
int32_t resamplerTaps(int32_t code, int64_t source, int64_t target) {
  std::unique_ptr<Resampler> r = createResampler(code);
  if (!r || source <= 0) return 0;
  return r->taps(static_cast<double>(target) / static_cast<double>(source));
}

}  // namespace Tessa
