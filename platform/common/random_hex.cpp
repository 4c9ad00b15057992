/*
 * Writes count random bytes as 2 * count lowercase hex digits, high half first, or answers an
 * empty string when randomBytes fails.
 */
#include "zelplatform/random.h"

#include <vector>

namespace zelplatform {

std::string randomHex(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    if (!randomBytes(bytes.data(), bytes.size()))
        return std::string();
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace zelplatform
