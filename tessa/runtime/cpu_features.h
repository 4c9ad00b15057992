#pragma once
// The processor's feature flags, determined once per process.

#include <cstdint>

namespace Tessa {

enum ProcessorFeature : uint32_t {
  kFeatureSse2 = 1u << 0,
  kFeatureSse41 = 1u << 1,
  kFeatureAvx2 = 1u << 2,
};

uint32_t processorFeatures();

}  // namespace Tessa
