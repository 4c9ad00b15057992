// What the Windows backend adds to the layer's promises: names are UTF-8
// and reach files by their wide form, and a bitmap handed over is the
// system's own.
#ifdef _WIN32

#include "zelplatform/files.h"
#include "zelplatform/handles.h"
#include "zelplatform/runtime_files.h"
#include "zelplatform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zelplatform {
namespace {

TEST(Win32Files, NamesOutsideTheCodePageReachTheirFile) {
    // A check mark and a letter of no Western code page.
    const std::string path = temporaryFolder() + "zel-\xE2\x9C\x93-\xD0\x96.bin";
    std::FILE* out = openFile(path, "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite("abc", 1, 3, out), 3u);
    std::fclose(out);
    const int handle = openFileForReading(path);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(fileLength(handle), 3);
    char back[3] = {};
    EXPECT_EQ(readAt(handle, back, 3, 0), TransferStatus::kDone);
    EXPECT_EQ(std::string(back, 3), "abc");
    closeFile(handle);
    EXPECT_TRUE(removeFile(path));
    EXPECT_EQ(openFileForReading(path), -1);
}

TEST(Win32Files, ANameThatDoesNotConvertIsAnError) {
    for (const char* bad : {"zel-\xFF.bin", "zel-\xC3.bin", "zel-\xED\xA0\x80.bin"}) {
        SCOPED_TRACE(bad);
        const std::string path = temporaryFolder() + bad;
        EXPECT_EQ(openFile(path, "wb"), nullptr);
        EXPECT_EQ(openFileForReading(path), -1);
        EXPECT_EQ(createFileExclusive(path), -1);
        EXPECT_FALSE(removeFile(path));
    }
}

TEST(Win32Bitmaps, AHandedOverBitmapIsTheSystemsOwnAndComesBackWhole) {
    // Asymmetric, so that a flipped row order or swapped channels show.
    const std::uint8_t bits[] = {
        0, 0, 255, 0, 0, 255, 0, 0,  // red, green
        255, 0, 0, 0, 9, 8, 7, 0,    // blue, (7, 8, 9)
    };
    BitmapPtr bitmap = createBitmap(2, 2, 1, 32, bits, sizeof bits);
    ASSERT_NE(bitmap, nullptr);
    const HBITMAP handle = releaseToHandle(std::move(bitmap));
    ASSERT_NE(handle, nullptr);
    BitmapPtr back = adoptHandle(handle);
    ASSERT_NE(back, nullptr);
    const BitmapFormat format = getBitmapFormat(*back);
    EXPECT_EQ(format.width, 2);
    EXPECT_EQ(format.height, 2);
    EXPECT_EQ(format.bitsPerPixel, 32);
    EXPECT_EQ(readBitmapPixels(*back),
              (std::vector<Colour>{makeColour(255, 0, 0), makeColour(0, 255, 0), makeColour(0, 0, 255),
                                   makeColour(7, 8, 9)}));
}

}  // namespace
}  // namespace zelplatform

#endif
