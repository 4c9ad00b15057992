#include <gtest/gtest.h>

#include "tessa/codecs/tiff/tiff_library.h"

using Tessa::TiffLibrary;

TEST(TiffLibraryTest, BindsTheInstalledLibraryOnce) {
  const TiffLibrary* library = TiffLibrary::get();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(TiffLibrary::get(), library);
  EXPECT_NE(library->getField, nullptr);
  EXPECT_NE(library->writeEncodedTile, nullptr);
}

// All or nothing: a library that is absent, or present without libtiff's
// functions, gives no table rather than one with holes.
TEST(TiffLibraryTest, RefusesAMissingLibraryOrMissingFunctions) {
  EXPECT_EQ(TiffLibrary::load("libzel-no-such-library.so.0"), nullptr);
  EXPECT_EQ(TiffLibrary::load("libz.so.1"), nullptr);
}
