#pragma once
// The kernels of filtered scaling and the contribution lists they give:
// for each target position, the source positions it reads and their
// weights.

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessa {

struct Contribution {
  double weight;
  int32_t index;
};

using ContributionList = std::vector<Contribution>;

// Resampler codes 1 to 6.
enum ResamplerCode : int32_t {
  kResamplePlain = 0,  // Tessa::Scale, no kernel
  kResampleTriangle = 1,
  kResampleCubic = 2,
  kResampleBell = 3,
  kResampleBSpline = 4,
  kResampleLanczos3 = 5,
  kResampleMitchell = 6,
};

class Resampler {
 public:
  virtual ~Resampler();
  // The half-width beyond which the kernel is 0.
  virtual double support() const = 0;
  virtual double value(double t) const = 0;
  // One list per target position (m of them) over n source positions, for
  // scale s = target / source.
  virtual void computeContributions(double s, int32_t n, int32_t m,
                                    std::vector<ContributionList>& lists) const;
  // Weights whose magnitude is not above this are dropped.
  virtual double cutOff() const;

  // The list of target position i alone (the vertical filters make each
  // row's list just before producing it).
  void contributionsAt(double s, int32_t n, int32_t i, ContributionList& out) const;
  // The most entries a list holds, also the least source size a filtered
  // pass needs.
  int32_t taps(double s) const;
};

class TriangleResampler : public Resampler {
 public:
  double support() const override { return 1; }
  double value(double t) const override;
};

class CubicResampler : public Resampler {
 public:
  double support() const override { return 1; }
  double value(double t) const override;
};

class BellResampler : public Resampler {
 public:
  double support() const override { return 1.5; }
  double value(double t) const override;
};

class BSplineResampler : public Resampler {
 public:
  double support() const override { return 2; }
  double value(double t) const override;
};

class Lanczos3Resampler : public Resampler {
 public:
  double support() const override { return 3; }
  double value(double t) const override;
};

class MitchellResampler : public Resampler {
 public:
  double support() const override { return 2; }
  double value(double t) const override;
};

// The kernel of a code 1..6, or null.
std::unique_ptr<Resampler> createResampler(int32_t code);

// Taps for a code and the scale target / source; 0 for an unknown code.
int32_t resamplerTaps(int32_t code, int64_t source, int64_t target);

}  // namespace Tessa
