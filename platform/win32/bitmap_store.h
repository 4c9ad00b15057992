#pragma once

// What a bitmap, a surface and a brush are in this backend: a DIB section
// (a GDI bitmap whose pixels the process can read), a memory device
// context, and a GDI brush, each with the bookkeeping the layer promises.

#include "zelplatform/bitmap.h"
#include "zelplatform/surface.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace zelplatform {

class Bitmap {
public:
    // Takes a top-down DIB section and the address of its pixels.
    Bitmap(HBITMAP handle, std::uint8_t* pixels, std::int32_t stride, const BitmapFormat& format)
        : handle_(handle), pixels_(pixels), stride_(stride), format_(format) {}
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    HBITMAP handle() const { return handle_; }
    // Gives up the GDI bitmap: the wrapper no longer deletes it.
    HBITMAP release();

    const BitmapFormat& format() const { return format_; }
    // Rows of the section, 4-byte aligned, top row first; drawing through
    // GDI is flushed before they are read.
    const std::uint8_t* row(std::int32_t y) const;
    std::uint8_t* row(std::int32_t y);
    std::int32_t stride() const { return stride_; }

    Colour pixel(std::int32_t x, std::int32_t y) const;
    void setPixel(std::int32_t x, std::int32_t y, Colour colour);

    // The rows in the layer's layout (rows of bitmapRowBytes), kept for
    // bitmapBits().
    mutable std::vector<std::uint8_t> packed;

    Surface* selectedIn = nullptr;

private:
    HBITMAP handle_;
    std::uint8_t* pixels_;
    std::int32_t stride_;
    BitmapFormat format_;
};

class Surface {
public:
    explicit Surface(HDC dc) : dc(dc), original(GetCurrentObject(dc, OBJ_BITMAP)) {}
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC dc;
    HGDIOBJ original;  // the stock bitmap a new device context holds
    Bitmap* selected = nullptr;
    StretchMode stretchMode = StretchMode::BlackOnWhite;
};

class Brush {
public:
    Brush(HBRUSH handle, Colour colour) : handle(handle), colour(colour) {}
    ~Brush() { DeleteObject(handle); }
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    HBRUSH handle;
    Colour colour;
};

// A top-down DIB section in the layer's format (1, 24 or 32 bits); null
// when the system refuses it.
BitmapPtr createDibSection(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel);

}  // namespace zelplatform
