/*
 * Checks a registry that answers for file classes from the desktop's MIME globs and CUPS
 * conversions when the store beneath it has no such key. The fixture writes small data files and
 * points the environment variables at them, so the results do not depend on the machine. One test
 * follows an extension to its type and on to the type's print command; the other shows that stored
 * keys win over the desktop's.
 */
#include "zelplatform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace zelplatform {
namespace {

namespace fs = std::filesystem;

// A MIME glob list and CUPS conversion files of the test's own, through
// the variables the desktop reads.
class DesktopClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zel-classes-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        fs::create_directories(folder / "data" / "mime");
        fs::create_directories(folder / "cups" / "mime");
        // Each line reads weight:type:glob, with optional flags after that. The flag cs makes a
        // glob case-sensitive, so *.LOG with weight 80 takes .LOG, while .log still falls to the
        // plain glob of weight 50.
        std::ofstream(folder / "data" / "mime" / "globs2") << "# comment\n"
                                                              "50:text/plain:*.txt\n"
                                                              "50:text/x-log:*.log\n"
                                                              "80:text/x-special:*.LOG:cs\n"
                                                              "50:image/png:*.png\n"
                                                              "50:audio/mpeg:*.mp3\n";
        std::ofstream(folder / "cups" / "mime" / "test.convs") << "# source dest cost filter\n"
                                                                  "text/plain application/pdf 32 texttopdf\n"
                                                                  "image/* application/pdf 65 imagetopdf\n";
        // The two variables that name a missing folder keep the user's own MIME data and the
        // system's CUPS configuration out of the results.
        Save("XDG_DATA_HOME", (folder / "nowhere").string());
        Save("XDG_DATA_DIRS", (folder / "data").string());
        Save("CUPS_DATADIR", (folder / "cups").string());
        Save("CUPS_SERVERROOT", (folder / "nowhere").string());
    }
    void TearDown() override {
        for (auto& [name, value] : saved) {
            // The flag tells a variable that was unset from one that was set but empty, since both
            // are saved as an empty string.
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(folder);
    }
    // Call this once for each name: a second call would save the test's own value as the one to
    // restore.
    void Save(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved[name] = {old ? old : "", old != nullptr};
        setenv(name.c_str(), value.c_str(), 1);
    }

    fs::path folder;
    std::map<std::string, std::pair<std::string, bool>> saved;
};

TEST_F(DesktopClassesTest, ExtensionsGetTheirMimeTypeAndPrintCommandsFromCups) {
    auto registry = createDesktopClassesRegistry(createMemoryRegistry());
    struct Case {
        const char16_t* extension;
        const char16_t* type;  // null: no key
        bool printable;
    } cases[] = {
        {u".txt", u"text/plain", true},
        {u".TXT", u"text/plain", true},
        {u".png", u"image/png", true},      // a whole-major conversion
        {u".mp3", u"audio/mpeg", false},
        {u".log", u"text/x-log", false},
        {u".LOG", u"text/x-special", false},  // a heavier glob of its own case
        {u".none", nullptr, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RegistryKey> key;
        const RegistryStatus status = registry->openKey(RegistryRoot::kClassesRoot, c.extension, kRegistryRead, &key);
        if (!c.type) {
            EXPECT_EQ(status, RegistryStatus::kNotFound);
            continue;
        }
        ASSERT_EQ(status, RegistryStatus::kOk);
        std::u16string type;
        ASSERT_EQ(key->getString(u"", &type), RegistryStatus::kOk);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(key->setString(u"", u"x"), RegistryStatus::kAccessDenied);
        EXPECT_EQ(registry->openKey(RegistryRoot::kClassesRoot, type + u"\\shell\\print", kRegistryRead, nullptr) ==
                      RegistryStatus::kOk,
                  c.printable);
    }
}

TEST_F(DesktopClassesTest, TheStoreComesFirst) {
    auto store = createMemoryRegistry();
    std::unique_ptr<RegistryKey> key;
    // The key goes into the store before the desktop registry takes ownership of it. The globs
    // would give text/plain for .txt, so reading back txtfile proves which side answered.
    ASSERT_EQ(store->createKey(RegistryRoot::kClassesRoot, u".txt", kRegistryReadWrite, &key), RegistryStatus::kOk);
    key->setString(u"", u"txtfile");
    auto registry = createDesktopClassesRegistry(std::move(store));
    ASSERT_EQ(registry->openKey(RegistryRoot::kClassesRoot, u".txt", kRegistryRead, &key), RegistryStatus::kOk);
    std::u16string type;
    key->getString(u"", &type);
    EXPECT_EQ(type, u"txtfile");
    // Only read access is answered from the desktop.
    EXPECT_EQ(registry->openKey(RegistryRoot::kClassesRoot, u".png", kRegistryReadWrite, nullptr),
              RegistryStatus::kNotFound);
}

}  // namespace
}  // namespace zelplatform
