#include "zelplatform/dib.h"

#include "bitmap_store.h"

#include <cstring>

namespace zelplatform {

std::int64_t dibRowStride(std::int32_t width, std::uint16_t bitsPerPixel) {
    if (width < 1 || !(bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32))
        return -1;
    const std::uint64_t bits = std::uint64_t(width) * bitsPerPixel;
    return std::int64_t((bits + 31) / 32 * 4);
}

BitmapPtr createDIBitmap(const BitmapInfo& info, std::size_t infoBytes, const void* bits,
                         std::size_t bitsBytes) {
    if (infoBytes < sizeof(BitmapInfoHeader) || !bits)
        return nullptr;
    const BitmapInfoHeader& h = info.bmiHeader;
    if (h.biSize < sizeof(BitmapInfoHeader) || h.biSize > infoBytes || h.biPlanes != 1 ||
        h.biCompression != kBiRgb || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return nullptr;
    const std::int64_t stride = dibRowStride(h.biWidth, h.biBitCount);
    if (stride < 0)
        return nullptr;
    const std::int32_t height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
    if (std::uint64_t(stride) * std::uint64_t(height) > bitsBytes)
        return nullptr;

    // The system reads the whole colour table the header implies: hand it
    // a complete one, entries the caller's description lacks black.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } full{};
    std::memcpy(&full.header, &h, sizeof full.header);
    full.header.biSize = sizeof full.header;
    if (h.biBitCount <= 8) {
        const std::uint32_t implied = 1u << h.biBitCount;
        const std::uint32_t declared = h.biClrUsed == 0 ? implied : h.biClrUsed;
        if (declared > implied)
            return nullptr;
        const std::size_t held = (infoBytes - h.biSize) / sizeof(RgbQuad);
        const auto* entries = reinterpret_cast<const unsigned char*>(&info) + h.biSize;
        for (std::uint32_t i = 0; i < declared && i < held; ++i)
            std::memcpy(&full.colours[i], entries + i * sizeof(RgbQuad), sizeof(RGBQUAD));
        full.header.biClrUsed = implied;
    } else {
        full.header.biClrUsed = 0;
    }
    full.header.biClrImportant = 0;

    BitmapPtr bitmap = createScreenCompatibleBitmap(h.biWidth, height);
    if (!bitmap)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    const int rows = SetDIBits(dc, bitmap->handle(), 0, UINT(height), bits,
                               reinterpret_cast<const BITMAPINFO*>(&full), DIB_RGB_COLORS);
    DeleteDC(dc);
    if (rows != height)
        return nullptr;
    // The unused byte of each pixel is 0 as everywhere in this layer.
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->row(y);
        for (std::int32_t x = 0; x < h.biWidth; ++x)
            row[4 * std::size_t(x) + 3] = 0;
    }
    return bitmap;
}

}  // namespace zelplatform
