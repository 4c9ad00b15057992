/*
 * Runs RunMergeCommand against a recording user interface, so that proposals, messages and opened
 * files can be checked without any dialog. The fixture makes a scratch folder and a small string
 * library, and package writes real input packages there. A test sets m_ui.saveAnswer to act as the
 * user's choice in the save dialog, or leaves it alone to cancel.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "../../platform/doubles/ui_double.h"
#include "zelcore/zip/ZELPackageFileDescriptor.h"
#include "zelcore/zip/ZELZippingOutputStream.h"
#include "zelshell/merge.h"

namespace {

using ZELCore::ZELString;

const char kPage[] =
    "<eFolio:Page xmlns:eFolio=\"ZEL-eFolio:1.0\" version=\"1.0\" name=\"Sheet\"/>";
const char kManifest[] =
    "<zel:Manifest version=\"6.0\"><zel:Sections><zel:Section type=\"com.kestrane.zel.eFolio\" "
    "name=\"S\"><zel:Toc><zel:Resource role=\"descriptor\" mime=\"text/xml\" "
    "href=\"S\\descriptor.xml\"/></zel:Toc></zel:Section></zel:Sections></zel:Manifest>";

class MergeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zelmerge-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::string error;
        // Just the strings the tests look for: the dialog title, the heading for library errors
        // and the message for an output that is also an input.
        m_resources = zelplatform::parseResourceLibrary(
            "string 114 \"Merge title\"\nstring 115 \"Library error\"\nstring 120 \"Input is output\"\n",
            &error);
        ASSERT_TRUE(m_resources) << error;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }

    // Writes a package and returns its path. Without the descriptor the manifest still refers to
    // S\descriptor.xml, which makes an input that opens but cannot be merged.
    ZELString package(const std::string& name, bool withDescriptor = true) {
        const std::string file = path(name);
        ZELToolkit::ZELPackageFileDescriptor descriptor(ZELCore::ZELFile(file.c_str()), 6, 6, 0);
        descriptor.open();
        auto add = [&](const char* entry, const std::string& bytes) {
            // The stream is destroyed when the lambda returns, so each entry is finished before
            // the next one begins and before the descriptor is closed.
            std::unique_ptr<ZELCore::ZELZippingOutputStream> out(
                descriptor.zip(ZELString(entry), ZELString()));
            out->write(bytes.data(), uint32_t(bytes.size()));
        };
        add("manifest.xml", kManifest);
        if (withDescriptor)
            add("S\\descriptor.xml", kPage);
        descriptor.close();
        return ZELString(file.c_str());
    }

    std::u16string wide(const std::string& text) const {
        return std::u16string(static_cast<const char16_t*>(ZELString(text.c_str())));
    }

    std::string m_dir;
    std::unique_ptr<zelplatform::ResourceLibrary> m_resources;
    zelplatform::RecordingUserInterface m_ui;
};

TEST_F(MergeCommand, ProposesAFreeNameAndDoesNothingWhenCancelled) {
    const ZELString a = package("a.zel");
    EXPECT_EQ(ZELShell::RunMergeCommand({a}, m_ui, m_resources.get()), S_OK);
    // An empty file is enough to occupy the name merge.zel, which makes the second run propose
    // merge_1.zel.
    std::FILE* f = std::fopen(path("merge.zel").c_str(), "wb");
    std::fclose(f);
    EXPECT_EQ(ZELShell::RunMergeCommand({a}, m_ui, m_resources.get()), S_OK);
    EXPECT_EQ(m_ui.proposals, (std::vector<std::u16string>{wide(path("merge.zel")), wide(path("merge_1.zel"))}));
    EXPECT_EQ(m_ui.dialogTitles.front(), u"Merge title");
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_TRUE(m_ui.opened.empty());
    // A proposal must not create the file it names.
    EXPECT_NE(access(path("merge_1.zel").c_str(), F_OK), 0);
}

TEST_F(MergeCommand, OpensTheMergedPackageOnce) {
    const ZELString a = package("a.zel");
    const ZELString b = package("b.zel");
    // The answer has no extension. The merged package is expected at joined.zel, so the command
    // adds it.
    m_ui.saveAnswer = wide(path("joined"));
    EXPECT_EQ(ZELShell::RunMergeCommand({a, b}, m_ui, m_resources.get()), S_OK);
    EXPECT_EQ(m_ui.opened, std::vector<std::u16string>{wide(path("joined.zel"))});
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(access(path("joined.zel").c_str(), F_OK), 0);
}

TEST_F(MergeCommand, ShowsWhyAMergeFailed) {
    const ZELString a = package("a.zel");
    const ZELString broken = package("broken.zel", false);
    // The output is the only input here, which must be refused with its own message and not with
    // the general library error.
    m_ui.saveAnswer = wide(path("a.zel"));
    EXPECT_EQ(ZELShell::RunMergeCommand({a}, m_ui, m_resources.get()), E_FAIL);
    m_ui.saveAnswer = wide(path("out.zel"));
    EXPECT_EQ(ZELShell::RunMergeCommand({a, broken}, m_ui, m_resources.get()), E_FAIL);
    ASSERT_EQ(m_ui.messages.size(), 2u);
    EXPECT_EQ(m_ui.messages[0], u"Input is output");
    // A search from the end limited to position 0 is a test for a prefix. The size check then
    // makes sure that some detail follows the heading and the blank line.
    EXPECT_EQ(m_ui.messages[1].rfind(u"Library error\n\n", 0), 0u);
    EXPECT_GT(m_ui.messages[1].size(), std::u16string(u"Library error\n\n").size());
    EXPECT_TRUE(m_ui.opened.empty());
    EXPECT_NE(access(path("out.zel").c_str(), F_OK), 0);
}

} // namespace
