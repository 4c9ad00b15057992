/*
 * Reads a whole resource library file into memory, up to a size limit, and passes the text to
 * parseResourceLibrary. Failures before parsing return null and describe themselves in error when
 * the caller supplied one.
 */
#include "zelplatform/resource_library.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelplatform {

namespace {

// Resource libraries are small; a larger file is not one.
constexpr std::size_t kMaxResourceLibraryBytes = 4u * 1024u * 1024u;

// Lets the unique_ptr close the file on every return path.
struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

}  // namespace

std::unique_ptr<ResourceLibrary> loadResourceLibrary(const std::string& path, std::string* error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        if (error)
            *error = std::strerror(errno);
        return nullptr;
    }
    std::string text;
    char chunk[16384];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Tested before appending, so text stays within the limit; a file of exactly that size is
        // accepted.
        if (text.size() + n > kMaxResourceLibraryBytes) {
            if (error)
                *error = "larger than a resource library can be";
            return nullptr;
        }
        text.append(chunk, n);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(file.get())) {
        if (error)
            *error = "read error";
        return nullptr;
    }
    return parseResourceLibrary(text, error);
}

}  // namespace zelplatform
