/*
 * Builds what the thumbnail tests run on: plain pictures, packages with a manifest, and an imaging
 * session whose codec can be made to crash or stall by a file's first four bytes. While the
 * fixture lives, TMPDIR names the session's own folder, so files created there can be counted by
 * prefix; its destructor puts the earlier environment back. Packages are written entry by entry,
 * and a bitmap is turned into a format and pixels that tests can compare.
 */
#include "thumbnail_fixture.h"

#include "zelcore/ZELString.h"
#include "zelcore/zip/ZELPackageFileDescriptor.h"
#include "zelcore/zip/ZELZippingOutputStream.h"
#include "zelcore/ZELFile.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace shelltest {

TessaTest::RawImage SolidRgb(std::uint32_t width, std::uint32_t height, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue) {
    TessaTest::RawImage image;
    image.width = width;
    image.height = height;
    std::vector<std::uint8_t> row;
    // Four bytes a pixel, alpha 255: a width of 2 gives a row of 8 bytes.
    for (std::uint32_t x = 0; x < width; ++x)
        row.insert(row.end(), {red, green, blue, 255});
    image.rows.assign(height, row);
    return image;
}

Tessa::IdentifyResult FaultyCodec::identify(const Tessa::FileSpecifier& file,
                                            Tessa::CompanionFileLocator* locator) const {
    char head[4] = {};
    if (std::FILE* f = std::fopen(file.path().c_str(), "rb")) {
        const std::size_t n = std::fread(head, 1, 4, f);
        std::fclose(f);
        if (n == 4 && std::memcmp(head, "ABRT", 4) == 0)
            std::abort();
        // pause() returns once a signal handler has run, hence the endless loop around it.
        if (n == 4 && std::memcmp(head, "HANG", 4) == 0)
            for (;;)
                pause();
    }
    return RawCodec::identify(file, locator);
}

namespace {
std::string setTmp(const std::string& value, std::string& old, bool& had) {
    const char* current = std::getenv("TMPDIR");
    had = current != nullptr;
    // Copied before setenv, which may overwrite or free the string getenv pointed to.
    if (current)
        old = current;
    setenv("TMPDIR", value.c_str(), 1);
    return value;
}
}  // namespace

ImagingFixture::ImagingFixture() : hadTmp_(false) {
    setTmp(session_.dir().path(), oldTmp_, hadTmp_);
    session_->registerFormatCodec(&codec_);
}

ImagingFixture::~ImagingFixture() {
    // A variable that was unset before is removed, not left behind as an empty string.
    if (hadTmp_)
        setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

int ImagingFixture::countFiles(const std::string& prefix) const {
    int n = 0;
    if (DIR* d = opendir(dir().path().c_str())) {
        // Searching backwards from position 0 can match only at the start of the name.
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                ++n;
        closedir(d);
    }
    return n;
}

std::string ManifestFor(const std::vector<Section>& sections) {
    std::string body = "<zel:Manifest xmlns:zel=\"ZEL-Manifest:6.0\"><Sections>";
    for (const Section& s : sections) {
        body += "<Section type=\"com.kestrane.zel.eFolio\" name=\"" + s.name + "\"><Toc>";
        for (const std::string& href : s.thumbnails)
            body += "<Resource role=\"thumbnail\" mime=\"image/png\" href=\"" + href + "\"/>";
        body += "</Toc></Section>";
    }
    return body + "</Sections></zel:Manifest>";
}

void WritePackage(const std::string& path, const Entries& entries) {
    ZELToolkit::ZELPackageFileDescriptor descriptor(ZELCore::ZELFile(path.c_str()), 6, 6, 11);
    descriptor.open();
    for (const auto& entry : entries) {
        // The stream is destroyed at the end of each pass, before the next entry is opened and
        // before the descriptor closes.
        std::unique_ptr<ZELCore::ZELZippingOutputStream> out(
            descriptor.zip(ZELCore::ZELString(entry.first.c_str()), ZELCore::ZELString()));
        if (!entry.second.empty())
            out->write(entry.second.data(), std::uint32_t(entry.second.size()));
    }
    descriptor.close();
}

Picture Read(const zelplatform::Bitmap& bitmap) {
    return {zelplatform::getBitmapFormat(bitmap), zelplatform::readBitmapPixels(bitmap)};
}

}  // namespace shelltest
