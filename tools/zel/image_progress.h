#pragma once

// A progress bar on standard error for long conversions: drawn only on a
// terminal, only for pictures of a few megapixels or more, and only while
// the percentage changes.

#include <cstdint>
#include <string>

namespace zeltool {

class ProgressBar {
public:
    // Pictures of fewer pixels than this finish before a bar would help.
    static constexpr int64_t kMinimumPixels = 4000000;

    // Shown when `wanted`, the picture has at least kMinimumPixels pixels
    // and standard error is a terminal.
    ProgressBar(const std::string& label, int64_t pixels, bool wanted);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool shown() const { return shown_; }
    void update(int64_t done, int64_t total);

private:
    std::string label_;
    bool shown_ = false;
    int percent_ = -1;
};

}  // namespace zeltool
