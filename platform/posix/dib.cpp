/*
 * Turns an uncompressed device-independent bitmap held in memory into a screen-compatible bitmap.
 * createDIBitmap checks the header, gets the padded row length from dibRowStride, loads a colour
 * table for 1- and 8-bit images and then copies pixel by pixel. dibRowStride is also the filter on
 * width and depth, so it has to run before readColourTable shifts by the depth.
 */
#include "zelplatform/dib.h"

#include "bitmap_store.h"

#include <cstring>

namespace zelplatform {

std::int64_t dibRowStride(std::int32_t width, std::uint16_t bitsPerPixel) {
    if (width < 1 || !(bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32))
        return -1;
    const std::uint64_t bits = std::uint64_t(width) * bitsPerPixel;  // below 2^37
    // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 gives
    // 3 units, so 12 bytes.
    return std::int64_t((bits + 31) / 32 * 4);
}

namespace {

// The colour table as the bitmap needs it: 2^bits entries for palette
// depths, absent ones black.
bool readColourTable(const BitmapInfo& info, std::size_t infoBytes, Colour table[256]) {
    const BitmapInfoHeader& h = info.bmiHeader;
    const std::uint32_t implied = 1u << h.biBitCount;
    const std::uint32_t declared = h.biClrUsed == 0 ? implied : h.biClrUsed;
    if (declared > implied)
        return false;
    // Counts the entries that lie fully inside the caller's buffer; declared ones beyond it become
    // black instead of being read.
    const std::size_t held = infoBytes > h.biSize ? (infoBytes - h.biSize) / sizeof(RgbQuad) : 0;
    const unsigned char* entries = reinterpret_cast<const unsigned char*>(&info) + h.biSize;
    for (std::uint32_t i = 0; i < implied; ++i) {
        if (i < declared && i < held) {
            RgbQuad q;
            // Copied out because biSize may leave the entries unaligned.
            std::memcpy(&q, entries + i * sizeof(RgbQuad), sizeof q);
            table[i] = makeColour(q.rgbRed, q.rgbGreen, q.rgbBlue);
        } else {
            table[i] = kBlack;
        }
    }
    return true;
}

}  // namespace

BitmapPtr createDIBitmap(const BitmapInfo& info, std::size_t infoBytes, const void* bits,
                         std::size_t bitsBytes) {
    if (infoBytes < sizeof(BitmapInfoHeader) || !bits)
        return nullptr;
    const BitmapInfoHeader& h = info.bmiHeader;
    // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before the height is
    // negated below.
    if (h.biSize < sizeof(BitmapInfoHeader) || h.biSize > infoBytes || h.biPlanes != 1 ||
        h.biCompression != kBiRgb || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return nullptr;
    const std::int64_t stride = dibRowStride(h.biWidth, h.biBitCount);
    if (stride < 0)
        return nullptr;
    const bool bottomUp = h.biHeight > 0;
    const std::int32_t height = bottomUp ? h.biHeight : -h.biHeight;
    // stride < 2^35 and height < 2^31: the product fits 64 bits.
    if (std::uint64_t(stride) * std::uint64_t(height) > bitsBytes)
        return nullptr;

    Colour table[256];
    if (h.biBitCount <= 8 && !readColourTable(info, infoBytes, table))
        return nullptr;

    BitmapPtr bitmap = createScreenCompatibleBitmap(h.biWidth, height);
    if (!bitmap)
        return nullptr;
    const unsigned char* rows = static_cast<const unsigned char*>(bits);
    for (std::int32_t y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: with height 5, y 0 reads stored
        // row 4.
        const unsigned char* row = rows + std::size_t(bottomUp ? height - 1 - y : y) * std::size_t(stride);
        for (std::int32_t x = 0; x < h.biWidth; ++x) {
            Colour c;
            switch (h.biBitCount) {
            case 1:
                // The leftmost pixel sits in the highest bit: x 10 reads byte 1, bit 5.
                c = table[(row[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 8:
                c = table[row[x]];
                break;
            case 24: {
                const unsigned char* p = row + std::size_t(x) * 3;
                // The bytes are stored blue, green, red.
                c = makeColour(p[2], p[1], p[0]);
                break;
            }
            default: {
                // The fourth byte of a 32-bit pixel is ignored.
                const unsigned char* p = row + std::size_t(x) * 4;
                c = makeColour(p[2], p[1], p[0]);
                break;
            }
            }
            bitmap->setPixel(x, y, c);
        }
    }
    return bitmap;
}

}  // namespace zelplatform
