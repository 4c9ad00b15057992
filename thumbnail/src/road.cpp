/*
 * Scales a picture into its thumbnail in steps: the plan gives the fitted and final sizes,
 * ResampleRows shrinks or enlarges the source row by row, and PlacePicture sets the scaled rows on
 * a white canvas. New canvases come from WhitePicture, so the size limit is checked before memory
 * is taken. ReadThumbnail only picks the reader for the request's kind of source.
 */
#include "zelthumbnail/road.h"

#include "decode_picture.h"
#include "package_picture.h"
#include "resample_rows.h"

#include <algorithm>
#include <new>

namespace ZELThumbnail {

// Sides below 1 count as 1, as in WhitePicture. Two full 31-bit sides times 3 bytes stay under
// 2^64, so the product cannot wrap.
bool PictureFits(std::int32_t width, std::int32_t height) {
    return std::uint64_t(std::max(width, 1)) * std::uint64_t(std::max(height, 1)) * 3 <= kMaxPictureBytes;
}

Picture WhitePicture(std::int32_t width, std::int32_t height) {
    // Too large a canvas fails the same way as running out of memory.
    if (!PictureFits(width, height))
        throw std::bad_alloc();
    Picture picture;
    picture.width = std::max(width, 1);
    picture.height = std::max(height, 1);
    picture.rgb.assign(std::size_t(picture.width) * std::size_t(picture.height) * 3, 255);
    return picture;
}

Picture PlacePicture(const Picture& fitted, const ThumbnailPlan& plan) {
    if (plan.result.width == fitted.width && plan.result.height == fitted.height)
        return fitted;
    // A result of exactly the fitted size has no margins, so the offsets must not apply: with 128
    // rows and offsetY 64, the lower half would be lost.
    const bool tight = plan.result.width == plan.fit.fittedWidth && plan.result.height == plan.fit.fittedHeight;
    const std::int32_t left = tight ? 0 : plan.fit.offsetX;
    const std::int32_t top = tight ? 0 : plan.fit.offsetY;
    Picture result = WhitePicture(plan.result.width, plan.result.height);
    // Never past either picture, whatever the plan says.
    const std::int32_t columns = std::max(0, std::min(fitted.width, result.width - left));
    for (std::int32_t y = 0; y < fitted.height && top + y < result.height; ++y)
        std::copy_n(fitted.row(y), std::size_t(columns) * 3, result.row(top + y) + std::size_t(left) * 3);
    return result;
}

Picture LayOutPicture(const Picture& source, const ThumbnailRequest& request) {
    const PictureSize size{source.width, source.height};
    const ThumbnailPlan plan = PlanThumbnail(size, 0, nullptr, request);
    const PictureSize fittedSize{plan.fit.fittedWidth, plan.fit.fittedHeight};
    Picture fitted = WhitePicture(fittedSize.width, fittedSize.height);
    ResampleRows resample(size, fittedSize, plan.nearest);
    // ResampleRows counts rows itself, so they go in from the top without gaps.
    for (std::int32_t y = 0; y < source.height; ++y)
        resample.addRow(source.row(y), 3, fitted);
    return PlacePicture(fitted, plan);
}

std::optional<Picture> ReadThumbnail(const ThumbnailRequest& request, const std::string& scratchFile) {
    if (request.source == ThumbnailSource::kPicture)
        return DecodePictureFile(request.path, request);
    return ReadPackagePicture(request, scratchFile);
}

}  // namespace ZELThumbnail
