/*
 * Draws a bar on standard error and redraws it in place each time the whole percentage changes.
 */
#include "image_progress.h"

#include "zelplatform/terminal.h"

#include <cstdio>

namespace zeltool {

ProgressBar::ProgressBar(const std::string& label, int64_t pixels, bool wanted)
    : label_(label), shown_(wanted && pixels >= kMinimumPixels && zelplatform::standardErrorIsTerminal()) {}

ProgressBar::~ProgressBar() {
    // Still -1 when nothing was drawn, and then there is no line to end.
    if (shown_ && percent_ >= 0)
        std::fputc('\n', stderr);
}

void ProgressBar::update(int64_t done, int64_t total) {
    if (!shown_ || total <= 0)
        return;
    // Rounded down: 1999 of 4000 gives 49. Past the total it stays at 100.
    const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    if (percent == percent_)
        return;
    percent_ = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r%s [%s%s] %3d%%", label_.c_str(), std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(kWidth - filled), ' ').c_str(), percent);
    std::fflush(stderr);
}

}  // namespace zeltool
