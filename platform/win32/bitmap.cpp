#include "bitmap_store.h"

#include "zelplatform/handles.h"

#include <cstring>
#include <new>

namespace zelplatform {

namespace {

bool supportedDepth(std::uint16_t bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

std::int32_t sectionStride(std::int32_t width, std::uint16_t bitsPerPixel) {
    return std::int32_t((std::int64_t(width) * bitsPerPixel + 31) / 32 * 4);
}

}  // namespace

Bitmap::~Bitmap() {
    if (handle_)
        DeleteObject(handle_);
}

HBITMAP Bitmap::release() {
    HBITMAP h = handle_;
    handle_ = nullptr;
    return h;
}

const std::uint8_t* Bitmap::row(std::int32_t y) const {
    GdiFlush();
    return pixels_ + std::size_t(y) * std::size_t(stride_);
}

std::uint8_t* Bitmap::row(std::int32_t y) {
    GdiFlush();
    return pixels_ + std::size_t(y) * std::size_t(stride_);
}

Colour Bitmap::pixel(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* r = row(y);
    switch (format_.bitsPerPixel) {
    case 1:
        return (r[x / 8] & (0x80u >> (x % 8))) ? kWhite : kBlack;
    case 24: {
        const std::uint8_t* p = r + std::size_t(x) * 3;
        return makeColour(p[2], p[1], p[0]);
    }
    default: {
        const std::uint8_t* p = r + std::size_t(x) * 4;
        return makeColour(p[2], p[1], p[0]);
    }
    }
}

void Bitmap::setPixel(std::int32_t x, std::int32_t y, Colour colour) {
    std::uint8_t* r = row(y);
    switch (format_.bitsPerPixel) {
    case 1: {
        const std::uint8_t mask = std::uint8_t(0x80u >> (x % 8));
        if (colour == kWhite)
            r[x / 8] |= mask;
        else
            r[x / 8] &= std::uint8_t(~mask);
        break;
    }
    case 24: {
        std::uint8_t* p = r + std::size_t(x) * 3;
        p[0] = blueOf(colour);
        p[1] = greenOf(colour);
        p[2] = redOf(colour);
        break;
    }
    default: {
        std::uint8_t* p = r + std::size_t(x) * 4;
        p[0] = blueOf(colour);
        p[1] = greenOf(colour);
        p[2] = redOf(colour);
        p[3] = 0;
        break;
    }
    }
}

std::int64_t bitmapRowBytes(std::int32_t width, std::uint16_t bitsPerPixel) {
    if (width < 1 || !supportedDepth(bitsPerPixel))
        return -1;
    const std::uint64_t bits = std::uint64_t(width) * bitsPerPixel;
    const std::uint64_t bytes = (bits + 15) / 16 * 2;
    return bytes > kMaxBitmapBytes ? -1 : std::int64_t(bytes);
}

void BitmapDeleter::operator()(Bitmap* bitmap) const noexcept {
    if (!bitmap)
        return;
    // GDI refuses to delete a bitmap that a device context holds.
    if (bitmap->selectedIn) {
        SelectObject(bitmap->selectedIn->dc, bitmap->selectedIn->original);
        bitmap->selectedIn->selected = nullptr;
    }
    delete bitmap;
}

BitmapPtr createDibSection(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    info.header.biHeight = -height;  // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = bitsPerPixel;
    info.header.biCompression = BI_RGB;
    if (bitsPerPixel == 1) {
        info.header.biClrUsed = 2;
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
    }
    void* pixels = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &pixels, nullptr, 0);
    if (!handle || !pixels) {
        if (handle)
            DeleteObject(handle);
        return nullptr;
    }
    BitmapFormat format;
    format.width = width;
    format.height = height;
    format.bytesPerRow = std::int32_t(bitmapRowBytes(width, bitsPerPixel));
    format.planes = 1;
    format.bitsPerPixel = bitsPerPixel;
    Bitmap* bitmap = new (std::nothrow)
        Bitmap(handle, static_cast<std::uint8_t*>(pixels), sectionStride(width, bitsPerPixel), format);
    if (!bitmap) {
        DeleteObject(handle);
        return nullptr;
    }
    return BitmapPtr(bitmap);
}

BitmapPtr createBitmap(std::int32_t width, std::int32_t height, std::uint16_t planes,
                       std::uint16_t bitsPerPixel, const void* bits, std::size_t bitsSize) {
    if (width < 1 || height < 1 || planes != 1 || !supportedDepth(bitsPerPixel))
        return nullptr;
    const std::int64_t rowBytes = bitmapRowBytes(width, bitsPerPixel);
    if (rowBytes < 0)
        return nullptr;
    const std::uint64_t total = std::uint64_t(rowBytes) * std::uint64_t(height);
    if (total > kMaxBitmapBytes)
        return nullptr;
    if (bits && bitsSize < total)
        return nullptr;
    BitmapPtr bitmap = createDibSection(width, height, bitsPerPixel);
    if (!bitmap)
        return nullptr;
    // A new section is zero-filled: black.
    if (bits) {
        const auto* in = static_cast<const std::uint8_t*>(bits);
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(bitmap->row(y), in + std::size_t(y) * std::size_t(rowBytes), std::size_t(rowBytes));
    }
    return bitmap;
}

std::uint16_t screenBitsPerPixel() { return 32; }

BitmapPtr createScreenCompatibleBitmap(std::int32_t width, std::int32_t height) {
    return createBitmap(width, height, 1, screenBitsPerPixel());
}

BitmapFormat getBitmapFormat(const Bitmap& bitmap) { return bitmap.format(); }

const std::vector<std::uint8_t>& bitmapBits(const Bitmap& bitmap) {
    const BitmapFormat& f = bitmap.format();
    const std::size_t rowBytes = std::size_t(f.bytesPerRow);
    bitmap.packed.resize(rowBytes * std::size_t(f.height));
    for (std::int32_t y = 0; y < f.height; ++y)
        std::memcpy(bitmap.packed.data() + std::size_t(y) * rowBytes, bitmap.row(y), rowBytes);
    return bitmap.packed;
}

bool readBitmapRow(const Bitmap& bitmap, std::int32_t y, Colour* row) {
    const BitmapFormat& f = bitmap.format();
    if (y < 0 || y >= f.height)
        return false;
    for (std::int32_t x = 0; x < f.width; ++x)
        row[x] = bitmap.pixel(x, y);
    return true;
}

std::vector<Colour> readBitmapPixels(const Bitmap& bitmap) {
    const BitmapFormat& f = bitmap.format();
    std::vector<Colour> pixels;
    pixels.reserve(std::size_t(f.width) * std::size_t(f.height));
    for (std::int32_t y = 0; y < f.height; ++y)
        for (std::int32_t x = 0; x < f.width; ++x)
            pixels.push_back(bitmap.pixel(x, y));
    return pixels;
}

HBITMAP releaseToHandle(BitmapPtr bitmap) {
    if (!bitmap)
        return nullptr;
    if (bitmap->selectedIn) {
        SelectObject(bitmap->selectedIn->dc, bitmap->selectedIn->original);
        bitmap->selectedIn->selected = nullptr;
        bitmap->selectedIn = nullptr;
    }
    return bitmap->release();
}

HBITMAP handleOfBitmap(const Bitmap& bitmap) { return bitmap.handle(); }

BitmapPtr adoptHandle(HBITMAP handle) {
    if (!handle)
        return nullptr;
    // GetObjectW fills a DIBSECTION only for DIB sections, and a BITMAP
    // for every bitmap: the sizes come from the structures themselves.
    DIBSECTION section{};
    const int got = GetObjectW(handle, sizeof section, &section);
    if (got == int(sizeof section) && section.dsBm.bmBits && section.dsBmih.biHeight < 0 &&
        section.dsBm.bmPlanes == 1 &&
        (section.dsBm.bmBitsPixel == 1 || section.dsBm.bmBitsPixel == 24 ||
         section.dsBm.bmBitsPixel == 32)) {
        BitmapFormat format;
        format.width = section.dsBm.bmWidth;
        format.height = section.dsBm.bmHeight;
        format.bytesPerRow = std::int32_t(bitmapRowBytes(format.width, section.dsBm.bmBitsPixel));
        format.planes = 1;
        format.bitsPerPixel = section.dsBm.bmBitsPixel;
        Bitmap* bitmap = new (std::nothrow) Bitmap(handle, static_cast<std::uint8_t*>(section.dsBm.bmBits),
                                                   section.dsBm.bmWidthBytes, format);
        if (bitmap)
            return BitmapPtr(bitmap);
        DeleteObject(handle);
        return nullptr;
    }
    // Any other bitmap: its pixels copied into a screen-format section.
    BITMAP plain{};
    BitmapPtr copy;
    if (GetObjectW(handle, sizeof plain, &plain) == int(sizeof plain) && plain.bmWidth > 0 &&
        plain.bmHeight > 0)
        copy = createScreenCompatibleBitmap(plain.bmWidth, plain.bmHeight);
    if (copy) {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = plain.bmWidth;
        header.biHeight = -plain.bmHeight;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        HDC dc = CreateCompatibleDC(nullptr);
        const int rows = dc ? GetDIBits(dc, handle, 0, UINT(plain.bmHeight), copy->row(0),
                                        reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS)
                            : 0;
        if (dc)
            DeleteDC(dc);
        if (rows != plain.bmHeight)
            copy.reset();
    }
    DeleteObject(handle);
    return copy;
}

}  // namespace zelplatform
