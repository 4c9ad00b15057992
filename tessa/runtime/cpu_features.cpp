/*
 * Builds the feature bits in a static initialiser, which runs once even with concurrent first
 * callers; targets other than x86 get 0.
 */
#include "tessa/runtime/cpu_features.h"

namespace Tessa {

uint32_t processorFeatures() {
  static const uint32_t flags = [] {
    uint32_t f = 0;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2")) f |= kFeatureSse2;
    if (__builtin_cpu_supports("sse4.1")) f |= kFeatureSse41;
    if (__builtin_cpu_supports("avx2")) f |= kFeatureAvx2;
#endif
    return f;
  }();
  return flags;
}

}  // namespace Tessa
