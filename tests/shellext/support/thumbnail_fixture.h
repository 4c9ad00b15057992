#pragma once

// Packages and pictures built in code for the thumbnail tests, and an
// imaging session that reads them with the test codec.

#include "../../tessa/support/raw_codec.h"
#include "../../tessa/support/test_session.h"
#include "zelplatform/bitmap.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace shelltest {

// A RawImage whose pixels are all one colour (RGB).
TessaTest::RawImage SolidRgb(std::uint32_t width, std::uint32_t height, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue);

// The test codec, which also aborts on files starting "ABRT" and never
// returns on files starting "HANG", as a faulty codec might.
class FaultyCodec : public TessaTest::RawCodec {
public:
    Tessa::IdentifyResult identify(const Tessa::FileSpecifier& file,
                                   Tessa::CompanionFileLocator* locator) const override;
};

// The process-wide session with the faulty codec registered, and a private
// temporary folder (TMPDIR) for everything the code under test creates.
class ImagingFixture {
public:
    ImagingFixture();
    ~ImagingFixture();
    const TessaTest::TempDir& dir() const { return session_.dir(); }
    // Names in the temporary folder that begin with `prefix`.
    int countFiles(const std::string& prefix) const;

private:
    std::string oldTmp_;
    bool hadTmp_;
    TessaTest::TestSession session_;
    FaultyCodec codec_;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// A section of the manifest and the hrefs of its thumbnail resources.
struct Section {
    std::string name;
    std::vector<std::string> thumbnails;
};

std::string ManifestFor(const std::vector<Section>& sections);

// Writes a package: the 12-byte header, then one entry per pair.
void WritePackage(const std::string& path, const Entries& entries);

struct Picture {
    zelplatform::BitmapFormat format;
    std::vector<zelplatform::Colour> pixels;
    zelplatform::Colour at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(format.width) + std::size_t(x)]; }
};
Picture Read(const zelplatform::Bitmap& bitmap);

}  // namespace shelltest
