/*
 * Checks that an ImagingSession starts the imaging library with its codecs in a fixed order and
 * cleans up when it ends. Each test sets TMPDIR before it creates the session, because the session
 * reserves its page file there. Small pictures are then written to that folder and identified, to
 * show that the order decides between codecs that accept the same file. After the session has
 * gone, the library instance must be null and the folder empty.
 */
#include "zelshell/imaging_session.h"

#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/cals/cals_codec.h"
#include "tessa/codecs/flic/flic_codec.h"
#include "tessa/codecs/gif/gif_codec.h"
#include "tessa/codecs/ig4/ig4_codec.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/codecs/pict/pict_codec.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/codecs/rlc/rlc_codec.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/session/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>

namespace ZELShell {
namespace {

// Has to be created before the session and outlive it: the folder must exist when the page file is
// reserved, and it is inspected once the session has ended.
class PrivateTmp {
public:
    PrivateTmp() {
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/zel-imaging-XXXXXX";
        path_ = mkdtemp(pattern);
        setenv("TMPDIR", path_.c_str(), 1);
    }
    ~PrivateTmp() {
        unsetenv("TMPDIR");
        std::filesystem::remove_all(path_);
    }
    bool empty() const { return std::filesystem::is_empty(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A picture file in the session's temporary folder.
std::string WriteFile(const PrivateTmp& tmp, const std::string& name, const std::string& bytes) {
    const std::string path = tmp.path() + "/" + name;
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The 344-byte trailer by which the IG4 codec knows its files, whatever
// stands before it.
std::string Ig4Trailer() {
    std::string trailer(344, '\0');
    const unsigned char mark[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x1A, 0x1A, 0x55, 0x64, 0x73, 0x82, 0x43, 0x4A};
    // The length is given explicitly because the mark begins with zero bytes, which would end a C
    // string at once.
    trailer.replace(0, 16, reinterpret_cast<const char*>(mark), 16);
    trailer[26] = 5;
    return trailer;
}

TEST(ImagingSession, RegistersTheBuildsCodecsInOrderAndLeavesNothingBehind) {
    PrivateTmp tmp;
    {
        // Lives in an inner block, so that it is destroyed before the final checks while the
        // folder still exists.
        const ImagingSession imaging;
        ASSERT_TRUE(imaging.started());
        Tessa::TESSASession* session = Tessa::TESSASession::instance();
        ASSERT_NE(session, nullptr);
        // Identification asks the codecs in this order.
        const std::type_info* order[] = {
            &typeid(BmpFormatCodec),         &typeid(CalsFormatCodec), &typeid(FlicFormatCodec),
            &typeid(GifFormatCodec),         &typeid(Ig4FormatCodec),  &typeid(Tessa::JfifFormatCodec),
            &typeid(PcxFormatCodec),         &typeid(PictFormatCodec), &typeid(RlcFormatCodec),
            &typeid(TargaFormatCodec),       &typeid(Tessa::TiffFormatCodec), &typeid(Tessa::PngFormatCodec),
        };
        // Must stop the test on a mismatch, as the loop below indexes order by the session's own
        // count.
        ASSERT_EQ(session->numFormatCodecs(), static_cast<int>(std::size(order)));
        for (int i = 0; i < session->numFormatCodecs(); ++i)
            EXPECT_EQ(typeid(*session->formatCodec(i)), *order[i]) << "codec " << i;

        // A file two codecs would both take goes to the one asked first.
        const std::string bmp = std::string("BM") + std::string("\x3a\0\0\0\0\0\0\0\x36\0\0\0", 12) +
                                std::string("\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 16) +
                                std::string(24, '\0') + std::string("\x10\x20\x30\0", 4);
        // The length of 69 is needed because the data contains zero bytes.
        const std::string png(
            "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53"
            "\xde\x00\x00\x00\x0cIDAT\x78\x9c\x63\x60\x64\x62\x06\x00\x00\x0e\x00\x07\xd7\x6f\xe4\x78\x00\x00"
            "\x00\x00IEND\xae\x42\x60\x82",
            69);
        // The same trailer gives different winners. The Ig4 codec is asked before Png, so it takes
        // trailed.png, but Bmp is asked before Ig4 and keeps trailed.bmp.
        struct Case {
            std::string name;
            std::string bytes;
            const std::type_info& codec;
        } cases[] = {
            {"plain.png", png, typeid(Tessa::PngFormatCodec)},
            {"plain.bmp", bmp, typeid(BmpFormatCodec)},
            {"trailed.png", png + Ig4Trailer(), typeid(Ig4FormatCodec)},
            {"trailed.bmp", bmp + Ig4Trailer(), typeid(BmpFormatCodec)},
        };
        for (const Case& c : cases) {
            Tessa::ImageFormatCodec* chosen = nullptr;
            const std::string path = WriteFile(tmp, c.name, c.bytes);
            EXPECT_EQ(session->identifyFormat(Tessa::FileSpecifier::forPath(path), chosen), Tessa::kReadable)
                << c.name;
            // typeid on a dereferenced null pointer throws, so the test stops here if no codec was
            // chosen.
            ASSERT_NE(chosen, nullptr) << c.name;
            EXPECT_EQ(typeid(*chosen), c.codec) << c.name;
            // Removed at once, so that the checks on the folder see nothing but the page file.
            std::filesystem::remove(path);
        }
        EXPECT_EQ(session->descriptorRetention(), 1);
        EXPECT_FALSE(tmp.empty()) << "the page file is reserved";
    }
    EXPECT_EQ(Tessa::TESSASession::instance(), nullptr);
    EXPECT_TRUE(tmp.empty()) << "the page file is removed";
}

TEST(ImagingSession, WithoutATemporaryFolderNothingStarts) {
    // Set before the session is constructed, because the folder is needed at that point; without
    // it no page file can be reserved.
    setenv("TMPDIR", "/nonexistent/zel-imaging", 1);
    const ImagingSession imaging;
    unsetenv("TMPDIR");
    EXPECT_FALSE(imaging.started());
    EXPECT_EQ(Tessa::TESSASession::instance(), nullptr);
}

}  // namespace
}  // namespace ZELShell
