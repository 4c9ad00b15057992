#pragma once

// Marks the few platform operations that the SDK libraries export because
// their public headers name them (the identifier generator, a default
// argument of the core library). The layer is built with hidden visibility
// and linked into each shared library; nothing else of it is exported.
#if defined(ZEL_STATIC_LIBRARIES)
// Linked statically into each module (the Windows build): no mark.
#define ZELPLATFORM_EXPORT
#elif defined(_WIN32)
#if defined(ZELPLATFORM_BUILDING)
#define ZELPLATFORM_EXPORT __declspec(dllexport)
#else
#define ZELPLATFORM_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ZELPLATFORM_EXPORT __attribute__((visibility("default")))
#else
#define ZELPLATFORM_EXPORT
#endif
