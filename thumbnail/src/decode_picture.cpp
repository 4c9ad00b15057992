/*
 * Decodes an image file or stream into a finished thumbnail without holding the full picture,
 * unless its rows must be turned upright. The two entry points differ only in how they open the
 * descriptor; both go through decodeWith, which turns codec exceptions into an empty result.
 * decodeOpen plans the size from the descriptor, picks a full or reduced decode, and checks the
 * memory bounds before any row is pulled here. fitRows then chains row filters, each owning the
 * one before it, and feeds 32-bit rows to the resampler. PlacePicture finishes the layout.
 */
#include "decode_picture.h"

#include "fitted_rows.h"
#include "resample_rows.h"
#include "zelthumbnail/plan.h"
#include "zelthumbnail/road.h"

#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/rows/promote_data_model.h"
#include "tessa/rows/reorient_filter.h"
#include "tessa/rows/row_skipping.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"
#include "tessa/support/checked.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace ZELThumbnail {

namespace {

using RowsPtr = std::unique_ptr<Tessa::RowProviderInterface>;

// The bound as the road has always counted it: turning rows upright holds
// three copies of the decode; a decode otherwise counts as a bitmap row
// (rounded to 4 bytes) and a work row per picture row.
bool uprightFits(const Tessa::RowProviderInterface& rows, const ThumbnailLimits& limits) {
    // A product that overflows counts as too large. For 4000 x 3000 pixels of 4 bytes, one copy is
    // 48,000,000 bytes and the amount held against the limit is 144,000,000.
    std::int64_t copy = 0, copies = 0;
    return Tessa::checkedMul(rows.size().height, rows.bytesPerRow(), copy) &&
           Tessa::checkedMul(copy, 3, copies) && std::uint64_t(copies) <= limits.maxDecodedBytes;
}

bool decodeFits(const Tessa::RowProviderInterface& rows, const ThumbnailLimits& limits) {
    const std::int64_t rowBytes = rows.bytesPerRow();
    std::int64_t bytes = 0;
    // A 10-byte row counts as 12 + 10 = 22 bytes. The tests for at least 1 come first, so the cast
    // to unsigned never sees a negative amount.
    return rows.size().height >= 1 && rows.size().width >= 1 && rowBytes >= 1 &&
           Tessa::checkedMul(std::int64_t(rows.size().height), (rowBytes + 3) / 4 * 4 + rowBytes, bytes) &&
           std::uint64_t(bytes) <= limits.maxDecodedBytes;
}

// RGBA pixels over the white ground, in place (alpha left as it is).
void overWhite(std::uint8_t* rgba, std::int32_t pixels) {
    // Most rows are opaque: one plain pass finds out.
    std::uint8_t all = 255;
    // ANDing the alphas leaves 255 only if each of them is 255; a single lower value clears at
    // least one bit.
    for (std::int32_t x = 0; x < pixels; ++x)
        all &= rgba[4 * std::size_t(x) + 3];
    if (all == 255)
        return;
    for (std::int32_t x = 0; x < pixels; ++x, rgba += 4) {
        const std::uint32_t a = rgba[3];
        if (a == 255)
            continue;
        // White's share of the blend, plus 127 so that the division by 255 rounds to nearest. With
        // alpha 128, a channel of 100 gives (12800 + 32512) / 255 = 177; with alpha 0 any channel
        // becomes 255.
        const std::uint32_t ground = 255 * (255 - a) + 127;
        rgba[0] = std::uint8_t((rgba[0] * a + ground) / 255);
        rgba[1] = std::uint8_t((rgba[1] * a + ground) / 255);
        rgba[2] = std::uint8_t((rgba[2] * a + ground) / 255);
    }
}

// Streams the rows into the fitted picture.
std::optional<Picture> fitRows(RowsPtr rows, const ThumbnailPlan& plan) {
    const std::int32_t kind = rows->dataModel().colourKind();
    if (kind < Tessa::kColourRgb || kind > Tessa::kColourBitonal)
        return std::nullopt;
    const PictureSize fitted{plan.fit.fittedWidth, plan.fit.fittedHeight};
    const Tessa::Size size = rows->size();
    // Nearest pixel picks its rows and columns before any conversion, so
    // that rows nobody samples are skipped by the decoder where it can.
    if (plan.nearest && FittedRows::CanFitRows(*rows) && fitted.width <= size.width &&
        fitted.height <= size.height && (fitted.width < size.width || fitted.height < size.height))
        rows.reset(new FittedRows(rows.release(), Tessa::Size{fitted.width, fitted.height}));
    // Other colour kinds are converted to 32-bit RGB. Rows already RGB pass unconverted, whatever
    // their depth, which is why the depth is tested next: the loop below steps 4 bytes per pixel.
    if (kind != Tessa::kColourRgb)
        rows.reset(new TessaFilters::PromoteDataModel(rows.release(), Tessa::RgbModel(32)));
    if (rows->dataModel().bitsPerPixel() != 32)
        return std::nullopt;

    // Measured again because FittedRows may have shrunk the rows already; the resampler must be
    // told the size it will really receive, not the decoded one.
    const PictureSize from{rows->size().width, rows->size().height};
    Picture picture = WhitePicture(fitted.width, fitted.height);
    ResampleRows resample(from, fitted, plan.nearest);
    Tessa::DataBuffer buffer(std::int32_t(rows->bytesPerRow()));
    // overWhite and addRow are given from.width pixels, so a buffer shorter than that would be
    // read past its end.
    if (buffer.size() / 4 < from.width)
        return std::nullopt;
    // Asks the outermost provider only, so a filter added above decides whether skipping is
    // possible here.
    auto* skipper = dynamic_cast<Tessa::RowSkippingInterface*>(rows.get());
    for (std::int32_t y = 0; y < from.height && rows->rowsRemaining() > 0; ++y) {
        // The provider and the resampler advance together: a row skipped in one must be skipped in
        // the other, or later rows would land in the wrong place.
        if (skipper && !resample.wantsRow(y)) {
            skipper->skipNextRow();
            resample.skipRow(picture);
            continue;
        }
        rows->getNextRow(buffer);
        // Blending comes before resampling, so the resampler gets colours already on white and the
        // colour of transparent pixels cannot bleed into their neighbours.
        overWhite(buffer.data(), from.width);
        resample.addRow(buffer.data(), 4, picture);
    }
    return picture;
}

std::optional<Picture> decodeOpen(Tessa::FileReadDescriptor& descriptor, const ThumbnailRequest& request) {
    const Tessa::Size stored = descriptor.size();
    // Slots 0, 1 and 2 stand for denominators 2, 4 and 8 (2 << i). A size the descriptor cannot
    // offer leaves its slot at the default.
    PictureSize reduced[3];
    if (request.decode == ThumbnailDecode::kReduced) {
        for (int i = 0; i < 3; ++i) {
            Tessa::Size size;
            if (descriptor.reducedSize(2 << i, size))
                reduced[i] = {size.width, size.height};
        }
    }
    const ThumbnailPlan plan = PlanThumbnail({stored.width, stored.height}, descriptor.orientation(), reduced, request);
    // An oversized result is refused before a row provider is created, so no decoding is spent on
    // it.
    if (!PictureFits(plan.result.width, plan.result.height))
        return std::nullopt;
    RowsPtr rows(plan.denominator > 1 ? descriptor.createReducedRowProviderAt(plan.denominator)
                                      : descriptor.createRowProvider());
    if (!rows)
        return std::nullopt;
    if (plan.orientation != 0) {
        // Rows stored in another order are turned upright first, or the
        // thumbnail would show upside down, mirrored or on its side.
        if (!uprightFits(*rows, request.limits))
            return std::nullopt;
        rows.reset(new Tessa::ReorientFilter(rows.release(), plan.orientation));
    }
    // Applies to turned and unturned rows alike, and measures the provider as it stands after any
    // turn.
    if (!decodeFits(*rows, request.limits))
        return std::nullopt;
    std::optional<Picture> fitted = fitRows(std::move(rows), plan);
    if (!fitted)
        return std::nullopt;
    return PlacePicture(*fitted, plan);
}

// Opens the descriptor and decodes; a picture the codec refuses or finds
// damaged counts as undecodable, like one no codec recognises.
template <typename Open>
std::optional<Picture> decodeWith(const Open& open, const ThumbnailRequest& request) {
    try {
        Tessa::FileReadDescriptor descriptor = open();
        std::optional<Picture> picture = decodeOpen(descriptor, request);
        // Closed inside the try, so a codec exception raised on closing drops the picture as well.
        descriptor.close();
        return picture;
    } catch (Tessa::TESSAException* e) {
        // The library throws these by pointer, so the handler has to free them.
        delete e;
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace

Tessa::ImageFormatCodec* StreamCodecFor(const std::uint8_t* head, std::size_t size) {
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const std::uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};
    // The size is tested first, so a head shorter than the signature is never read past its end.
    const bool png = size >= sizeof kPng && std::memcmp(head, kPng, sizeof kPng) == 0;
    const bool jpeg = size >= sizeof kJpeg && std::memcmp(head, kJpeg, sizeof kJpeg) == 0;
    Tessa::TESSASession* session = Tessa::TESSASession::instance();
    if (!session || !(png || jpeg))
        return nullptr;
    // A matching signature is not enough: the codec must also be registered with the session,
    // otherwise the answer is null.
    for (std::int32_t i = 0; i < session->numFormatCodecs(); ++i) {
        Tessa::ImageFormatCodec* codec = session->formatCodec(i);
        if ((png && dynamic_cast<Tessa::PngFormatCodec*>(codec)) ||
            (jpeg && dynamic_cast<Tessa::JfifFormatCodec*>(codec)))
            return codec;
    }
    return nullptr;
}

std::optional<Picture> DecodePictureStream(Tessa::DataStreamInterface& stream, Tessa::ImageFormatCodec& codec,
                                           const ThumbnailRequest& request) {
    // The descriptor is built by the lambda, inside decodeWith's try, so an exception from opening
    // it is handled like one from decoding.
    return decodeWith([&] { return Tessa::FileReadDescriptor(&stream, &codec); }, request);
}

std::optional<Picture> DecodePictureFile(const std::string& path, const ThumbnailRequest& request) {
    const Tessa::FileSpecifier specifier = Tessa::FileSpecifier::forPath(path);
    if (Tessa::FileReadDescriptor::identifyFormat(specifier, nullptr) != Tessa::kReadable)
        return std::nullopt;
    return decodeWith([&] { return Tessa::FileReadDescriptor(specifier); }, request);
}

}  // namespace ZELThumbnail
