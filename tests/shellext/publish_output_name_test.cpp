#include <gtest/gtest.h>

#include "support/publish_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace shelltest;

class OutputName : public ::testing::Test, public PublishFixture {
protected:
    std::u16string unique(const std::string& document) {
        std::u16string out;
        EXPECT_TRUE(ZELShell::MakeUniqueOutputName(wpath(document), u".zel", &out));
        return out;
    }
};

TEST_F(OutputName, PassesOverFilesFoldersAndDanglingLinks) {
    EXPECT_EQ(unique("b.txt"), wpath("b.zel"));
    WriteFile(path("b.zel"), "");
    WriteFile(path("b_1.zel"), "");
    EXPECT_EQ(unique("b.txt"), wpath("b_2.zel"));

    ASSERT_EQ(symlink(path("nowhere").c_str(), path("c.zel").c_str()), 0);
    ASSERT_EQ(mkdir(path("c_1.zel").c_str(), 0700), 0);
    EXPECT_EQ(unique("c.txt"), wpath("c_2.zel"));
}

TEST_F(OutputName, ReplacesOnlyTheExtensionOfTheFileName) {
    ASSERT_EQ(mkdir(path("x.d").c_str(), 0700), 0);
    EXPECT_EQ(unique("x.d/plan"), wpath("x.d/plan.zel"));
    EXPECT_EQ(unique("x.d/plan.tar.gz"), wpath("x.d/plan.tar.zel"));
}

TEST_F(OutputName, FailsWhenTheNameDoesNotFit) {
    const std::u16string folder = wpath("");
    std::u16string out = u"unchanged";
    const std::u16string fits = folder + std::u16string(259 - folder.size() - 4, u'n') + u".txt";
    EXPECT_TRUE(ZELShell::MakeUniqueOutputName(fits, u".zel", &out));
    EXPECT_EQ(out.size(), 259u);
    // Taken, the next name ("_1") would need 261 characters with its terminator.
    WriteFile(Narrow(out), "");
    out = u"unchanged";
    EXPECT_FALSE(ZELShell::MakeUniqueOutputName(fits, u".zel", &out));
    EXPECT_FALSE(ZELShell::MakeUniqueOutputName(fits + u"x", u".zel", &out));
    EXPECT_EQ(out, u"unchanged");
}

}  // namespace
