#include "zelplatform/files.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <vector>

namespace zelplatform {

std::FILE* openFile(const std::string& utf8Path, const char* mode) {
    if (utf8Path.empty() || !mode)
        return nullptr;
    // Opening a FIFO waits for a writer, possibly forever, and none can hold
    // an archive or an image, which are read by seeking.
    struct stat before;
    if (stat(utf8Path.c_str(), &before) == 0 && (S_ISFIFO(before.st_mode) || S_ISSOCK(before.st_mode)))
        return nullptr;
    std::FILE* file = std::fopen(utf8Path.c_str(), mode);
    // A directory opens for reading here but has no bytes, and seeking to its
    // end answers a huge position: refuse it as the open failure it is.
    struct stat info;
    if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

bool fileSize(std::FILE* file, uint64_t* size) {
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0 || info.st_size < 0)
        return false;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool seekFile(std::FILE* file, int64_t offset, int origin) {
    return file && fseeko(file, static_cast<off_t>(offset), origin) == 0;
}

int64_t tellFile(std::FILE* file) {
    return file ? static_cast<int64_t>(ftello(file)) : -1;
}

bool removeFile(const std::string& utf8Path) {
    return !utf8Path.empty() && unlink(utf8Path.c_str()) == 0;
}

std::string createTemporaryFile(const std::string& prefix) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = (dir && dir[0] == '/') ? dir : "/tmp";
    if (path.back() != '/')
        path += '/';
    // The prefix names the file only; it never picks another directory.
    for (char c : prefix)
        path += (c == '/' || c == '\0') ? '_' : c;
    path += "XXXXXX";
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    // mkstemp creates the file exclusively with mode 0600.
    int fd = mkstemp(name.data());
    if (fd < 0)
        return std::string();
    close(fd);
    return std::string(name.data());
}

std::string whyUnreadable(const std::string& utf8Path) {
    struct stat info;
    if (stat(utf8Path.c_str(), &info) != 0)
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "is a directory";
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return "is not a file that can be read by seeking";
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return std::string();
}

std::string whyUncreatable(const std::string& utf8Path) {
    const std::size_t slash = utf8Path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : utf8Path.substr(0, slash);
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return std::strerror(ENOTDIR);
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return std::string();
}

}  // namespace zelplatform
