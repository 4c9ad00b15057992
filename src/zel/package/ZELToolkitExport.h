#pragma once

// Marks what the package toolkit shared library exports; everything else is built with
// hidden visibility. ELF needs no import form, so the mark is the same for
// the library and its users.
#if defined(ZEL_STATIC_LIBRARIES)
// Linked statically into each module (the Windows build): no mark.
#define ZELTOOLKIT_EXPORT
#elif defined(_WIN32)
#if defined(ZELTOOLKIT_BUILDING)
#define ZELTOOLKIT_EXPORT __declspec(dllexport)
#else
#define ZELTOOLKIT_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ZELTOOLKIT_EXPORT __attribute__((visibility("default")))
#else
#define ZELTOOLKIT_EXPORT
#endif
