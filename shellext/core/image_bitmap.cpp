/*
 * Turns a picture file, or an already opened image descriptor, into a Windows-style
 * device-independent bitmap and hands back its handle. A path is first identified by the imaging
 * library, then opened, and the work passes to the descriptor entry point. There a chain of row
 * providers is built: an optional reorienting filter, then whatever PrepareBitmapInfo puts on top
 * so that the pixel bytes match the bitmap description. The rows are pasted into a work buffer,
 * repacked to the bitmap's stride and given to the platform. The chain has one owner at a time,
 * and sizes are checked against the thumbnail limits before the buffers are allocated.
 */
#include "zelshell/image_bitmap.h"

#include "zelshell/thumbnail_limits.h"
#include "zelcore/ZELString.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/image/image.h"
#include "tessa/model/data_model.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/promote_data_model.h"
#include "tessa/rows/reorient_filter.h"
#include "tessa/session/exceptions.h"
#include "tessa/support/checked.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace ZELShell {

using zelplatform::BitmapInfo;
using zelplatform::BitmapInfoHeader;
using zelplatform::RgbQuad;

// ---- ConvertRgbaToBgra ----

ConvertRgbaToBgra::ConvertRgbaToBgra(Tessa::RowProviderInterface* input) : input_(nullptr), width_(0), rowsLeft_(0) {
    addInput(input);
    input_ = this->input(0);
    const Tessa::Size size = input_->size();
    init(size);
    width_ = size.width;
    rowsLeft_ = size.height;
}

ConvertRgbaToBgra::~ConvertRgbaToBgra() = default;

// Pulls one row from the input and swaps bytes 0 and 2 of each 4-byte pixel in place, so red,
// green, blue, alpha becomes blue, green, red, alpha. The input must fill the buffer first, and
// its answer is passed on unchanged.
std::int32_t ConvertRgbaToBgra::getNextRow(Tessa::DataBuffer& buffer) {
    const std::int32_t answer = input_->getNextRow(buffer);
    std::uint8_t* p = buffer.data();
    // Never past the buffer, however wide the input claims to be.
    const std::int64_t pixels = std::min<std::int64_t>(width_, buffer.size() / 4);
    // With a width of 100 and a 200-byte buffer, only 50 pixels are swapped.
    for (std::int64_t i = 0; i < pixels; ++i, p += 4) {
        const std::uint8_t red = p[0];
        p[0] = p[2];
        p[2] = red;
    }
    --rowsLeft_;
    return answer;
}

std::int32_t ConvertRgbaToBgra::rowsRemaining() const { return rowsLeft_; }

// ---- identification ----

std::uint32_t IdentifyImageThread(ImageOpenRequest* request) {
    // Paths reach the imaging library as 8-bit text in the process code
    // page, which is UTF-8 here.
    const std::string name = ZELCore::ZELString(request->path).toUTF8();
    // The length counts the terminating zero, hence the added 1.
    const Tessa::StringBuffer buffer(std::int32_t(name.size() + 1), name.c_str(), Tessa::StringBuffer::kMultiByte);
    request->specifier = Tessa::FileSpecifier(buffer, Tessa::FileSpecifier::kLocalPath);
    // The outcome travels in the request; the function's own return value is 0 whatever happens.
    request->result = Tessa::FileReadDescriptor::identifyFormat(request->specifier, nullptr);
    return 0;
}

// ---- layout ----

namespace {

constexpr std::size_t kHeaderBytes = sizeof(BitmapInfoHeader);

// Bitmap rows start on 4-byte boundaries: 5 gives 8 / 4 * 4 = 8, while 8 gives 11 / 4 * 4 = 8 and
// stays as it is.
std::int64_t roundUpTo4(std::int64_t n) { return (n + 3) / 4 * 4; }

// The block is zeroed and allocated as bytes, because the colour table's length varies. It must go
// back through FreeBitmapInfo, which deletes it as the same byte array.
BitmapInfo* allocateInfo(std::size_t bytes) {
    std::uint8_t* memory = new std::uint8_t[bytes]();
    return reinterpret_cast<BitmapInfo*>(memory);
}

RgbQuad* colourTable(BitmapInfo* info) {
    return reinterpret_cast<RgbQuad*>(reinterpret_cast<std::uint8_t*>(info) + kHeaderBytes);
}

// The description's size as PrepareBitmapInfo allocated it.
std::size_t infoBytes(const BitmapInfo& info) {
    const BitmapInfoHeader& h = info.bmiHeader;
    if (h.biBitCount == 8)
        return kHeaderBytes + 4 * std::size_t(h.biClrUsed);
    // The entry count cannot come from biClrUsed here, since it is 0 for 1-bit pictures although
    // two entries are stored.
    if (h.biBitCount == 1)
        return kHeaderBytes + 2 * sizeof(RgbQuad);
    return kHeaderBytes + sizeof(RgbQuad);
}

}  // namespace

void FreeBitmapInfo(BitmapInfo* info) { delete[] reinterpret_cast<std::uint8_t*>(info); }

// Describes the provider's pixels as a bitmap header with colour table, and for 32-bit output puts
// filters on top of the provider. *provider may therefore point to a different object afterwards,
// even on failure, and the caller must go on with that one. On success the caller owns *infoOut
// and frees it with FreeBitmapInfo; *strideOut is written only then.
HRESULT PrepareBitmapInfo(BitmapInfo** infoOut, std::int32_t* strideOut, Tessa::RowProviderInterface** provider,
                          bool promote) {
    if (!infoOut || !strideOut || !provider || !*provider)
        return E_INVALIDARG;
    *infoOut = nullptr;
    const std::int32_t kind = (*provider)->dataModel().colourKind();
    const std::int64_t width = (*provider)->size().width;
    if (width < 1)
        return E_FAIL;

    std::int64_t stride = 0;
    std::unique_ptr<std::uint8_t[]> memory;
    BitmapInfo* info = nullptr;
    std::uint16_t bitCount = 0;
    std::uint32_t colours = 0;

    if (kind == Tessa::kColourRgb || promote) {
        stride = width * 4;  // width < 2^31: no overflow in 64 bits
        // A width of 536870911 gives 2147483644 and passes; one pixel more gives 2147483648 and is
        // refused. Four bytes a pixel need no rounding.
        if (stride > INT32_MAX)
            return E_FAIL;
        if (kind != Tessa::kColourRgb) {
            const Tessa::RgbModel target(32);
            *provider = new TessaFilters::PromoteDataModel(*provider, target);
        }
        *provider = new ConvertRgbaToBgra(*provider);
        info = allocateInfo(kHeaderBytes + sizeof(RgbQuad));
        bitCount = 32;
    } else if (kind == Tessa::kColourPalette) {
        const auto& model = static_cast<const Tessa::RgbPalettedModel&>((*provider)->dataModel());
        const std::int32_t n = model.numEntries();
        // An 8-bit pixel can index at most 256 entries.
        if (n < 0 || n > 256)
            return E_FAIL;
        stride = roundUpTo4(width);
        // The vector has at least one element even for an empty palette, which then skips
        // getEntries and gets no table.
        std::vector<Tessa::Rgba> entries(std::size_t(n > 0 ? n : 1));
        if (n > 0)
            model.getEntries(0, n, entries.data());
        info = allocateInfo(kHeaderBytes + 4 * std::size_t(n));
        RgbQuad* table = colourTable(info);
        for (std::int32_t i = 0; i < n; ++i) {
            // Entries hold red, green, blue and alpha bytes in that order.
            const Tessa::Rgba e = entries[std::size_t(i)];
            // The table wants blue first: red 10, green 20, blue 30 is stored as {30, 20, 10, 0}.
            table[i] = RgbQuad{Tessa::blueOf(e), Tessa::greenOf(e), Tessa::redOf(e), 0};
        }
        bitCount = 8;
        colours = std::uint32_t(n);
    } else if (kind == Tessa::kColourGray) {
        stride = roundUpTo4(width);
        info = allocateInfo(kHeaderBytes + 256 * sizeof(RgbQuad));
        RgbQuad* table = colourTable(info);
        // An even ramp makes each index its own gray level, so the gray bytes can be used as
        // indices unchanged.
        for (int i = 0; i < 256; ++i)
            table[i] = RgbQuad{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
        bitCount = 8;
        colours = 256;
    } else if (kind == Tessa::kColourBitonal) {
        // Eight pixels share a byte: a width of 33 needs 5 bytes, padded to 8.
        stride = roundUpTo4((width + 7) / 8);
        // Two entries are implied by a count of 0. The library's bitonal
        // pixels are 1 for black and 0 for white.
        info = allocateInfo(kHeaderBytes + 2 * sizeof(RgbQuad));
        RgbQuad* table = colourTable(info);
        table[0] = RgbQuad{255, 255, 255, 0};
        table[1] = RgbQuad{0, 0, 0, 0};
        bitCount = 1;
    } else {
        return E_FAIL;
    }
    // Rounding can push a width that fits over the limit: 2147483647 becomes 2147483648. The
    // description exists by now and has to be freed, and *infoOut is still null.
    if (stride > INT32_MAX) {
        FreeBitmapInfo(info);
        return E_FAIL;
    }

    const Tessa::Size size = (*provider)->size();
    BitmapInfoHeader& h = info->bmiHeader;
    h.biSize = std::uint32_t(kHeaderBytes);
    h.biWidth = size.width;
    // A positive height declares the rows bottom-up, which is the order layOutBitmap stores them
    // in.
    h.biHeight = size.height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = zelplatform::kBiRgb;
    // Zero is allowed for the size of an uncompressed bitmap.
    h.biSizeImage = 0;
    h.biXPelsPerMeter = 1;
    h.biYPelsPerMeter = 1;
    h.biClrUsed = colours;
    h.biClrImportant = 0;
    *infoOut = info;
    *strideOut = std::int32_t(stride);
    return S_OK;
}

namespace {

struct InfoDeleter {
    void operator()(BitmapInfo* info) const { FreeBitmapInfo(info); }
};

// Rows that come in another stored order (bottom-up Targa files, TIFF
// orientations) are turned upright first, or the thumbnail would show
// upside down or mirrored. That holds one more copy of the picture, which
// counts against the memory bound; false when it does not fit.
bool turnUpright(Tessa::FileReadDescriptor& descriptor, std::unique_ptr<Tessa::RowProviderInterface>& chain) {
    const std::int32_t orientation = descriptor.orientation();
    if (orientation == 0)
        return true;
    const Tessa::Size size = chain->size();
    // The picture is charged three times over: 4000 by 3000 pixels at 4 bytes a pixel count as
    // 144,000,000 bytes. An overflowing product is refused like one above the bound.
    std::int64_t copy = 0, copies = 0;
    if (!Tessa::checkedMul(size.height, chain->bytesPerRow(), copy) || !Tessa::checkedMul(copy, 3, copies) ||
        std::uint64_t(copies) > GetThumbnailLimits().maxDecodedBytes)
        return false;
    // The filter takes over the old chain, and the unique_ptr then owns the filter.
    chain.reset(new Tessa::ReorientFilter(chain.release(), orientation));
    return true;
}

HRESULT layOutBitmap(HBITMAP* bitmap, std::unique_ptr<Tessa::RowProviderInterface>& chain) {
    BitmapInfo* rawInfo = nullptr;
    std::int32_t stride = 0;
    // PrepareBitmapInfo may swap the raw pointer, so ownership is given up for the call and taken
    // back on both the normal and the throwing path. Leaving it in the unique_ptr would keep a
    // stale outermost provider.
    Tessa::RowProviderInterface* rows = chain.release();
    HRESULT hr;
    try {
        hr = PrepareBitmapInfo(&rawInfo, &stride, &rows, false);
    } catch (...) {
        chain.reset(rows);
        throw;
    }
    chain.reset(rows);
    if (FAILED(hr))
        return hr;
    const std::unique_ptr<BitmapInfo, InfoDeleter> info(rawInfo);

    const std::int64_t height = info->bmiHeader.biHeight;
    const Tessa::Size size = chain->size();
    const std::int64_t rowBytes = chain->bytesPerRow();
    std::int64_t bitsBytes = 0, workBytes = 0, total = 0;
    // A provider row shorter than the stride would make the copy below read beyond its row. Both
    // buffers count together: 1000 by 1000 pixels in 32 bits need 4,000,000 + 4,000,000 bytes.
    if (height < 1 || size.height != height || rowBytes < stride || !Tessa::checkedMul(height, stride, bitsBytes) ||
        !Tessa::checkedMul(size.height, rowBytes, workBytes) || !Tessa::checkedAdd(bitsBytes, workBytes, total) ||
        std::uint64_t(total) > GetThumbnailLimits().maxDecodedBytes)
        return E_FAIL;

    // Two buffers are needed because the library's bytes per row may exceed the bitmap's stride.
    std::vector<std::uint8_t> bits;
    std::vector<std::uint8_t> work;
    try {
        bits.resize(std::size_t(bitsBytes));
        work.resize(std::size_t(workBytes));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    {
        // Rows land bottom-up: the provider's first row is the buffer's last.
        Tessa::Image image(work.data(), size, chain->dataModel(), workBytes);
        image.paste(*chain, Tessa::Point{0, 0}, false);
    }
    // Drops the surplus at each row's end and keeps the row order. With 104 bytes per row and a
    // stride of 100, row 2 moves from offset 208 to 200.
    for (std::int64_t i = 0; i < height; ++i)
        std::memcpy(bits.data() + i * stride, work.data() + i * rowBytes, std::size_t(stride));

    *bitmap = zelplatform::releaseToHandle(
        zelplatform::createDIBitmap(*info, infoBytes(*info), bits.data(), bits.size()));
    return S_OK;
}

}  // namespace

HRESULT CreateBitmapFromImage(HBITMAP* bitmap, Tessa::FileReadDescriptor& descriptor, HDC /*context*/) {
    if (!bitmap)
        return E_POINTER;
    *bitmap = nullptr;
    // The library throws its exception by pointer, so the handler has to delete it. Other
    // exception types pass through to the caller.
    try {
        std::unique_ptr<Tessa::RowProviderInterface> chain(descriptor.createRowProvider());
        if (!chain)
            return E_FAIL;
        if (!turnUpright(descriptor, chain))
            return E_FAIL;
        return layOutBitmap(bitmap, chain);
    } catch (Tessa::FileDescriptorException* e) {
        delete e;
        return E_FAIL;
    }
}

namespace {

// Identifies the file; false when no registered codec reads it. The
// identification runs on the calling thread: a separate thread that the
// caller only waits for would add nothing but its start.
bool identify(const char16_t* path, Tessa::FileSpecifier& specifier) {
    ImageOpenRequest request;
    request.path = path;
    IdentifyImageThread(&request);
    specifier = request.specifier;
    return request.result == Tessa::kReadable;
}

}  // namespace

HRESULT CreateBitmapFromFile(HBITMAP* bitmap, const char16_t* path, HDC context) {
    if (!bitmap)
        return E_POINTER;
    *bitmap = nullptr;
    // An empty path fails here, before the library is asked.
    if (!path || path[0] == 0)
        return E_FAIL;
    Tessa::FileSpecifier specifier;
    if (!identify(path, specifier))
        return E_FAIL;

    Tessa::FileReadDescriptor descriptor(specifier);
    const HRESULT hr = CreateBitmapFromImage(bitmap, descriptor, context);
    // Closing is possible now because the row providers, local to CreateBitmapFromImage, are
    // already destroyed.
    descriptor.close();
    return hr;
}

}  // namespace ZELShell
