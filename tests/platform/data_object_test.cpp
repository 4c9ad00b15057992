/*
 * Checks the block of file names that a data object hands out for CF_HDROP, from building it to
 * querying single names. The block travels as global memory, which has to be locked before it is
 * read, and the query functions take its size so that they can refuse a damaged one.
 */
#include "zelplatform/data_object.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zelplatform {
namespace {

TEST(FileListTest, DataObjectHandsEveryNameAtItsWholeLength) {
    // The name has 1 + 400 + 4 = 405 characters, more than the 260 of a classic MAX_PATH buffer,
    // so any such limit would show as a cut name.
    const std::u16string longName = u"/" + std::u16string(400, u'x') + u".zel";
    IDataObject* data = createFileListDataObject({u"/a b/one.zel", longName});
    ASSERT_NE(data, nullptr);
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    const void* block = globalLock(medium.hGlobal);
    const std::size_t size = globalSize(medium.hGlobal);
    EXPECT_EQ(dragQueryFileCount(block, size), 2u);
    std::u16string name;
    ASSERT_TRUE(dragQueryFile(block, size, 1, &name));
    EXPECT_EQ(name, longName);
    EXPECT_FALSE(dragQueryFile(block, size, 2, &name));
    EXPECT_TRUE(globalUnlock(medium.hGlobal));
    releaseStgMedium(&medium);
    format.cfFormat = 1;
    EXPECT_NE(data->GetData(&format, &medium), S_OK);
    EXPECT_EQ(data->Release(), 0u);
}

TEST(FileListTest, AMalformedBlockHoldsNoNames) {
    HGLOBAL good = makeFileList({u"/x.zel"});
    // An extra 16-bit zero closes the list, so a size two bytes shorter loses exactly that end
    // mark.
    const std::size_t size = globalSize(good);
    const unsigned char* bytes = static_cast<unsigned char*>(globalLock(good));
    // Cut before the end of the list, and a first-name offset past the end.
    EXPECT_EQ(dragQueryFileCount(bytes, size - 2), 0u);
    EXPECT_EQ(dragQueryFileCount(bytes, sizeof(DROPFILES) - 1), 0u);
    std::vector<unsigned char> moved(bytes, bytes + size);
    const DWORD far = DWORD(size + 10);
    // The offset of the first name is the leading field of DROPFILES, so overwriting the first
    // four bytes redirects it.
    std::memcpy(moved.data(), &far, sizeof far);
    EXPECT_EQ(dragQueryFileCount(moved.data(), moved.size()), 0u);
    EXPECT_FALSE(dragQueryFile(moved.data(), moved.size(), 0, nullptr));
    globalUnlock(good);
    globalFree(good);
}

}  // namespace
}  // namespace zelplatform
