#ifndef ZELPLATFORM_HANDLES_H
#define ZELPLATFORM_HANDLES_H

/* Opaque handles to drawing objects as they cross a component boundary,
   usable from C. A bitmap handle is owned by whoever received it. */

typedef struct HBITMAP__* HBITMAP;
typedef struct HDC__* HDC;

#ifdef __cplusplus

#include "zelplatform/bitmap.h"
#include "zelplatform/surface.h"

namespace zelplatform {

#ifdef _WIN32
// Here the handle is the system's own bitmap, which the host reads with
// the system's functions: releasing hands it over, adopting wraps it.
HBITMAP releaseToHandle(BitmapPtr bitmap);
BitmapPtr adoptHandle(HBITMAP handle);
// The handle of a bitmap that stays its holder's, to lend it out.
HBITMAP handleOfBitmap(const Bitmap& bitmap);
#else
inline HBITMAP releaseToHandle(BitmapPtr bitmap) {
    return reinterpret_cast<HBITMAP>(bitmap.release());
}
inline BitmapPtr adoptHandle(HBITMAP handle) {
    return BitmapPtr(reinterpret_cast<Bitmap*>(handle));
}
inline HBITMAP handleOfBitmap(const Bitmap& bitmap) {
    return reinterpret_cast<HBITMAP>(const_cast<Bitmap*>(&bitmap));
}
inline const Bitmap* bitmapOfHandle(HBITMAP handle) {
    return reinterpret_cast<const Bitmap*>(handle);
}
#endif

}  // namespace zelplatform

#endif
#endif
