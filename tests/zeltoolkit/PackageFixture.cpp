/*
 * Helpers that write a package to disk, read a stream whole, wrap manifest text in its root
 * element and count files by prefix.
 */
#include "PackageFixture.h"

#include <dirent.h>

namespace zeltest {

int ScratchDir::count(const std::string& prefix) const {
    // Stays 0 if the directory cannot be opened, so a count of 0 alone does not prove that the
    // directory exists.
    int n = 0;
    if (DIR* dir = opendir(m_path.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind(prefix, 0) == 0)
                ++n;
        closedir(dir);
    }
    return n;
}

void writePackage(const std::string& path, const Entries& entries) {
    ZELToolkit::ZELPackageFileDescriptor descriptor(ZELCore::ZELFile(path.c_str()), 6, 6, 11);
    descriptor.open();
    for (const auto& entry : entries) {
        // The stream is destroyed at the end of each round, before the next entry is begun and
        // before the descriptor is closed.
        std::unique_ptr<ZELCore::ZELZippingOutputStream> out(
            descriptor.zip(ZELCore::ZELString(entry.first.c_str()), ZELCore::ZELString()));
        if (!entry.second.empty())
            out->write(entry.second.data(), uint32_t(entry.second.size()));
    }
    descriptor.close();
}

std::string readAll(ZELCore::ZELInputStream& stream, uint32_t chunk) {
    std::string out;
    std::string buffer(chunk, '\0');
    while (stream.available() > 0) {
        uint32_t n = stream.read(&buffer[0], chunk);
        // A stream may state bytes it never delivers, as a stalling MemoryStream does; without
        // this the loop would not end.
        if (n == 0)
            break;
        out.append(buffer, 0, n);
    }
    return out;
}

std::string manifestText(const std::string& body, const std::string& rootAttributes) {
    return "<zel:Manifest xmlns:zel=\"ZEL-Manifest:6.0\" " + rootAttributes + ">" + body +
           "</zel:Manifest>";
}

} // namespace zeltest
