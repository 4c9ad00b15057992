#include "zelshell/publish.h"

#include "publish_support.h"
#include "zelplatform/output_files.h"

#include <climits>
#include <string>

namespace ZELShell {

namespace {

#ifdef _WIN32
constexpr char16_t kSeparators[] = u"\\/";
#else
constexpr char16_t kSeparators[] = u"/";
#endif

std::u16string number(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

bool MakeUniqueOutputName(const std::u16string& path, const std::u16string& extension, std::u16string* output) {
    // Drive and folder stay as they are; the extension of the last
    // component (from its last ".") is dropped.
    const std::size_t separator = path.find_last_of(kSeparators);
    const std::size_t nameStart = separator == std::u16string::npos ? 0 : separator + 1;
#ifdef _WIN32
    const std::size_t folderStart = nameStart == 0 && path.size() >= 2 && path[1] == u':' ? 2 : nameStart;
#else
    const std::size_t folderStart = nameStart;
#endif
    const std::size_t dot = path.find_last_of(u'.');
    const std::size_t baseEnd = dot != std::u16string::npos && dot >= folderStart ? dot : path.size();
    const std::u16string stem = path.substr(0, baseEnd);

    std::u16string candidate = stem + extension;
    for (int n = 1;; ++n) {
        // A name that does not fit would be cut and name another file.
        if (candidate.size() >= kMaxPublishPath)
            return false;
        if (!zelplatform::pathExists(Utf8(candidate)))
            break;
        if (n == INT_MAX)
            return false;
        candidate = stem + u"_" + number(n) + extension;
    }
    *output = candidate;
    return true;
}

}  // namespace ZELShell
