#include "zelthumbnail/plan.h"

#include <algorithm>

namespace ZELThumbnail {

namespace {

PictureSize turned(const PictureSize& size, std::int32_t orientation) {
    return ExchangesSides(orientation) ? PictureSize{size.height, size.width} : size;
}

}  // namespace

ThumbnailPlan PlanThumbnail(const PictureSize& stored, std::int32_t orientation, const PictureSize reduced[3],
                            const ThumbnailRequest& request) {
    ThumbnailPlan plan;
    plan.orientation = orientation >= 0 && orientation <= 7 ? orientation : 0;
    plan.upright = turned(stored, plan.orientation);
    plan.decoded = plan.upright;
    plan.fit = FitThumbnail(plan.upright.width, plan.upright.height, request.boxWidth, request.boxHeight);
    plan.nearest = request.layout == ThumbnailLayout::kComponent;

    if (request.decode == ThumbnailDecode::kReduced && reduced) {
        // Averaging after a reduced decode averages blocks that do not line
        // up with its own; keeping at least twice the fitted size leaves
        // that error small. Nearest pixel needs only to cover the fit.
        const std::int64_t margin = plan.nearest ? 1 : 2;
        // The smallest reduction first: 1/8, then 1/4, then 1/2.
        for (int i = 2; i >= 0; --i) {
            const PictureSize size = turned(reduced[i], plan.orientation);
            if (size.width < 1 || size.height < 1 || size.width < margin * plan.fit.fittedWidth ||
                size.height < margin * plan.fit.fittedHeight ||
                FitThumbnail(size.width, size.height, request.boxWidth, request.boxHeight) != plan.fit)
                continue;
            plan.denominator = 2 << i;
            plan.decoded = size;
            break;
        }
    }

    switch (request.layout) {
    case ThumbnailLayout::kTight:
        plan.result = {plan.fit.fittedWidth, plan.fit.fittedHeight};
        break;
    case ThumbnailLayout::kPad:
        plan.result = {std::max(request.boxWidth, 1), std::max(request.boxHeight, 1)};
        break;
    case ThumbnailLayout::kComponent:
        plan.result = {plan.fit.resultWidth(), plan.fit.resultHeight()};
        break;
    }
    return plan;
}

}  // namespace ZELThumbnail
