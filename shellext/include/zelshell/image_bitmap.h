#pragma once

// An image file to a screen-compatible bitmap: identify its format, read
// its rows through the imaging library and lay them out
// as a device-independent bitmap (header, colour table, padded rows).

#include "zelplatform/com.h"
#include "zelplatform/dib.h"
#include "zelplatform/handles.h"
#include "tessa/rows/image_filter.h"
#include "tessa/session/string_buffer.h"

#include <cstdint>

namespace Tessa {
class FileReadDescriptor;
}

namespace ZELShell {

// Exchanges red and blue of 32-bit RGBA rows, as bitmaps store blue first.
// Owns its input.
class ConvertRgbaToBgra : public Tessa::ImageFilter {
public:
    explicit ConvertRgbaToBgra(Tessa::RowProviderInterface* input);
    ~ConvertRgbaToBgra() override;

    std::int32_t getNextRow(Tessa::DataBuffer& buffer) override;
    std::int32_t rowsRemaining() const override;

private:
    Tessa::RowProviderInterface* input_;
    std::int32_t width_;
    std::int32_t rowsLeft_;
};

// What identification fills in.
struct ImageOpenRequest {
    const char16_t* path = nullptr;  // borrowed
    std::int32_t result = -1;        // 0 once a registered codec reads the file
    Tessa::FileSpecifier specifier;
};

// Fills the request's specifier and result.
std::uint32_t IdentifyImageThread(ImageOpenRequest* request);

// Builds the description of the provider's rows as a bitmap: a new array
// (free it with FreeBitmapInfo), the bitmap row stride, and the provider,
// possibly replaced by a filter that wraps it. E_FAIL for a data model of
// no known kind, or a picture too wide for a bitmap row.
HRESULT PrepareBitmapInfo(zelplatform::BitmapInfo** info, std::int32_t* stride,
                          Tessa::RowProviderInterface** provider, bool promote);
void FreeBitmapInfo(zelplatform::BitmapInfo* info);

// The descriptor's whole first frame as a bitmap compatible with the
// device context. E_FAIL when it cannot be laid out, or when the decoded
// copies would pass the memory bound of GetThumbnailLimits(). The bitmap
// may be null after S_OK when the platform refused to make it.
HRESULT CreateBitmapFromImage(HBITMAP* bitmap, Tessa::FileReadDescriptor& descriptor, HDC context);

// The image file at `path` as a bitmap. E_FAIL for a null or empty path or
// a file no registered codec reads. Opening the file may throw what the
// imaging library throws.
HRESULT CreateBitmapFromFile(HBITMAP* bitmap, const char16_t* path, HDC context);

}  // namespace ZELShell
