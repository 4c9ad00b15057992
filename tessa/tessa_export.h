#pragma once

// Marks what the imaging shared library exports; everything else is built with
// hidden visibility. ELF needs no import form, so the mark is the same for
// the library and its users.
#if defined(ZEL_STATIC_LIBRARIES)
// Linked statically into each module (the Windows build): no mark.
#define TESSA_EXPORT
#elif defined(_WIN32)
#if defined(TESSA_BUILDING)
#define TESSA_EXPORT __declspec(dllexport)
#else
#define TESSA_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define TESSA_EXPORT __attribute__((visibility("default")))
#else
#define TESSA_EXPORT
#endif
