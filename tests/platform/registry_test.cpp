/*
 * Exercises the file-backed registry store through its public calls, compares the results with the
 * bytes on disk, and checks the text export of the in-memory registry. The fixture gives a store
 * test its own scratch folder and a path inside it; the test opens a store there, creates or opens
 * keys, and reads or writes values through the returned key. Opening another store on the same
 * path shows that data reached the file and not just the first object.
 */
#include "zelplatform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace zelplatform {
namespace {

namespace fs = std::filesystem;

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the template must be a writable array, not a
        // pointer to a literal.
        char name[] = "/tmp/zel-registry-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        // The "zel" folder is not made here, so a store has to create it before its first write.
        path = (folder / "zel" / "registry.reg").string();
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder;
    std::string path;
};

TEST_F(RegistryStoreTest, ValuesSurviveAReopenInExportSyntax) {
    {
        // The block closes before the file is read, so the key and the store are both destroyed by
        // then.
        auto store = openRegistryStore(path);
        std::unique_ptr<RegistryKey> key;
        ASSERT_EQ(store->createKey(RegistryRoot::kClassesRoot, u"CLSID\\{X}\\InprocServer32", kRegistryReadWrite, &key),
                  RegistryStatus::kOk);
        // The empty name stands for the key's default value, written as @ in the file, with quotes
        // and backslashes escaped by a backslash.
        EXPECT_EQ(key->setString(u"", u"/opt/my \"odd\" dir\\lib.so"), RegistryStatus::kOk);
        EXPECT_EQ(key->setString(u"ThreadingModel", u"Apartment"), RegistryStatus::kOk);
        // A line break does not fit a quoted line, so this value is expected as hex(1): UTF-16
        // little-endian bytes with the terminator. Seven characters and one zero unit make 16
        // bytes.
        EXPECT_EQ(key->setString(u"Lines", u"one\ntwo"), RegistryStatus::kOk);
        EXPECT_EQ(key->setDword(u"Count", 0xDEADBEEF), RegistryStatus::kOk);
    }
    const std::string text = Read();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32]\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"/opt/my \\\"odd\\\" dir\\\\lib.so\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Count\"=dword:deadbeef\n"), std::string::npos);
    EXPECT_NE(text.find("\"Lines\"=hex(1):6f,00,6e,00,65,00,0a,00,74,00,77,00,6f,00,00,00\n"), std::string::npos);

    auto store = openRegistryStore(path);
    std::unique_ptr<RegistryKey> key;
    // Key names compare without regard to case.
    ASSERT_EQ(store->openKey(RegistryRoot::kClassesRoot, u"clsid\\{x}\\inprocserver32", kRegistryRead, &key),
              RegistryStatus::kOk);
    std::u16string text16;
    std::uint32_t number = 0;
    EXPECT_EQ(key->getString(u"", &text16), RegistryStatus::kOk);
    EXPECT_EQ(text16, u"/opt/my \"odd\" dir\\lib.so");
    // Value names ignore case too: stored as "Lines", found as "lines".
    EXPECT_EQ(key->getString(u"lines", &text16), RegistryStatus::kOk);
    EXPECT_EQ(text16, u"one\ntwo");
    EXPECT_EQ(key->getDword(u"Count", &number), RegistryStatus::kOk);
    EXPECT_EQ(number, 0xDEADBEEFu);
    EXPECT_EQ(key->getDword(u"ThreadingModel", &number), RegistryStatus::kWrongType);
    // The key was opened with kRegistryRead, so a write through it is refused even though the
    // store itself is writable.
    EXPECT_EQ(key->setString(u"x", u"y"), RegistryStatus::kAccessDenied);
}

TEST_F(RegistryStoreTest, DeleteTreeRemovesOnlyTheKeyAndBelow) {
    auto store = openRegistryStore(path);
    // One call creates the missing parents as well, and a null key pointer is accepted when only
    // the creation matters.
    ASSERT_EQ(store->createKey(RegistryRoot::kClassesRoot, u"*\\shellex\\ContextMenuHandlers\\A", kRegistryWrite,
                               nullptr),
              RegistryStatus::kOk);
    EXPECT_EQ(store->deleteTree(RegistryRoot::kClassesRoot, u"*\\shellex\\ContextMenuHandlers"), RegistryStatus::kOk);
    EXPECT_EQ(store->openKey(RegistryRoot::kClassesRoot, u"*\\shellex\\ContextMenuHandlers\\A", kRegistryRead, nullptr),
              RegistryStatus::kNotFound);
    EXPECT_EQ(store->openKey(RegistryRoot::kClassesRoot, u"*\\shellex", kRegistryRead, nullptr), RegistryStatus::kOk);
    EXPECT_EQ(store->deleteTree(RegistryRoot::kClassesRoot, u"*\\shellex\\ContextMenuHandlers"),
              RegistryStatus::kNotFound);
    // An empty path would mean the whole root, so it is refused as a name instead of clearing
    // everything below it.
    EXPECT_EQ(store->deleteTree(RegistryRoot::kClassesRoot, u""), RegistryStatus::kInvalidName);
}

TEST_F(RegistryStoreTest, RejectsNamesTheTextFormCannotCarry) {
    auto store = openRegistryStore(path);
    // A doubled, leading or trailing backslash leaves an empty path component, and a line break
    // would split the bracketed key line.
    for (const std::u16string& bad : {std::u16string(u"a\\\\b"), std::u16string(u"a\nb"), std::u16string(u"\\a"),
                                      std::u16string(u"a\\")})
        EXPECT_EQ(store->createKey(RegistryRoot::kCurrentUser, bad, kRegistryWrite, nullptr),
                  RegistryStatus::kInvalidName);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RegistryStoreTest, ADamagedStoreIsReportedAndNeverReplaced) {
    // In order: no header, an unknown root, a value before any key, a dword of three digits, an
    // unclosed quote, and hex data ending in half a byte.
    const char* const damaged[] = {
        "not a registry\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_NOWHERE\\x]\n",
        "Windows Registry Editor Version 5.00\n\n@=\"before any key\"\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\x]\n\"v\"=dword:123\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\x]\n\"v\"=\"open\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\x]\n\"v\"=hex(1):41,00,4\n",
    };
    for (const char* text : damaged) {
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the store opens it.
        std::ofstream(path, std::ios::binary) << text;
        auto store = openRegistryStore(path);
        EXPECT_EQ(store->createKey(RegistryRoot::kCurrentUser, u"y", kRegistryWrite, nullptr), RegistryStatus::kDamaged)
            << text;
        EXPECT_EQ(store->openKey(RegistryRoot::kCurrentUser, u"x", kRegistryRead, nullptr), RegistryStatus::kDamaged);
        EXPECT_NE(store->lastError().find("line "), std::string::npos);
        // The refused createKey must leave the damaged bytes as they were, so that their content
        // can still be recovered.
        EXPECT_EQ(Read(), text);
    }
}

TEST_F(RegistryStoreTest, TwentyConcurrentWritersLoseNothing) {
    constexpr int kWriters = 20;
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([this, i] {
            // Each writer has its own store object, as separate processes would.
            auto store = openRegistryStore(path);
            std::unique_ptr<RegistryKey> key;
            // A failed creation is not reported here; it shows as a missing value in the final
            // count. The names run from writerA to writerT, so no writer overwrites another's
            // value.
            if (store->createKey(RegistryRoot::kCurrentUser, u"Software\\Test", kRegistryWrite, &key) ==
                RegistryStatus::kOk)
                key->setDword(u"writer" + std::u16string(1, char16_t(u'A' + i)), std::uint32_t(i));
        });
    }
    for (std::thread& t : writers)
        t.join();
    auto store = openRegistryStore(path);
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(store->openKey(RegistryRoot::kCurrentUser, u"Software\\Test", kRegistryRead, &key), RegistryStatus::kOk);
    std::vector<RegistryValue> values;
    ASSERT_EQ(key->values(&values), RegistryStatus::kOk);
    EXPECT_EQ(values.size(), std::size_t(kWriters));
}

TEST(RegistryStore, WithoutAnAbsolutePathNothingIsWritten) {
    // Opening still returns a store object for such a path; the failure appears on the first
    // operation, with a text in lastError.
    for (const char* path : {"", "relative/registry.reg"}) {
        auto store = openRegistryStore(path);
        EXPECT_EQ(store->createKey(RegistryRoot::kCurrentUser, u"x", kRegistryWrite, nullptr), RegistryStatus::kFailed);
        EXPECT_EQ(store->openKey(RegistryRoot::kCurrentUser, u"", kRegistryRead, nullptr), RegistryStatus::kFailed);
        EXPECT_FALSE(store->lastError().empty());
    }
    // Relative names resolve against the working directory, so these checks would find a folder or
    // lock file left there.
    EXPECT_FALSE(fs::exists("relative"));
    EXPECT_FALSE(fs::exists(".lock"));
}

TEST(MemoryRegistryTest, ExportsOneKeyAndBelow) {
    auto registry = createMemoryRegistry();
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(registry->createKey(RegistryRoot::kClassesRoot, u".zel\\shellex\\{G}", kRegistryWrite, &key),
              RegistryStatus::kOk);
    key->setString(u"", u"{C}");
    // A sibling outside the exported key, which must not appear in the text.
    registry->createKey(RegistryRoot::kClassesRoot, u".txt", kRegistryWrite, nullptr);
    const RegistryRoot root = RegistryRoot::kClassesRoot;
    std::string text;
    ASSERT_EQ(registry->exportText(&root, u".zel", &text), RegistryStatus::kOk);
    // The parents created on the way get sections of their own even without values, and a parent
    // comes before its child.
    EXPECT_EQ(text, "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\.zel]\n\n"
                    "[HKEY_CLASSES_ROOT\\.zel\\shellex]\n\n[HKEY_CLASSES_ROOT\\.zel\\shellex\\{G}]\n@=\"{C}\"\n\n");
    EXPECT_EQ(registry->exportText(&root, u".none", &text), RegistryStatus::kNotFound);
}

}  // namespace
}  // namespace zelplatform
