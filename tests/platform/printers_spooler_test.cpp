// The Windows printers: the default printer of the profile, switched only
// to printers with a "devices" entry, the drivers of the spooler's printer
// keys, the list of printers, and a print by a file type's "print" command.
// The profile's sections "windows" and "devices" live in the user's part of
// the registry; the tests write them there and put back what was there.
#ifdef _WIN32

#include "zelplatform/printers.h"
#include "zelplatform/registry.h"
#include "zelplatform/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace zelplatform {
namespace {

namespace fs = std::filesystem;

const std::u16string kWindowsKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
const std::u16string kDevicesKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices";
// Ends in a backslash because a printer's name is appended to it. This key lies under the local
// machine, the two above under the current user.
const std::u16string kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
const std::u16string kPrinter = u"ZEL Test Printer";

// These tests change the real default printer of the user who runs them. SetUp therefore saves the
// "Device" value before a test can write it, and the helpers note what they add so that TearDown
// can remove it.
class SpoolerPrinters : public ::testing::Test {
protected:
    void SetUp() override {
        registry = openSystemRegistry();
        ASSERT_TRUE(registry);
        ASSERT_EQ(registry->createKey(RegistryRoot::kCurrentUser, kWindowsKey, kRegistryReadWrite, &windows),
                  RegistryStatus::kOk);
        ASSERT_EQ(registry->createKey(RegistryRoot::kCurrentUser, kDevicesKey, kRegistryReadWrite, &devices),
                  RegistryStatus::kOk);
        std::u16string value;
        // Left empty when there was no value, which tells TearDown to delete what the test wrote.
        if (windows->getString(u"Device", &value) == RegistryStatus::kOk)
            savedDevice = value;
        printers = createSystemPrinters();
    }
    void TearDown() override {
        if (savedDevice)
            windows->setString(u"Device", *savedDevice);
        else
            windows->deleteValue(u"Device");
        for (const std::u16string& name : addedDevices)
            devices->deleteValue(name);
        for (const std::u16string& name : addedPrinterKeys)
            registry->deleteTree(RegistryRoot::kLocalMachine, kPrintersKey + name);
    }
    // The entry holds what follows the name in "Device", such as "winspool,Ne01:". The name is
    // noted only after the write succeeded. A failed ASSERT leaves this helper but not the test
    // that called it.
    void addDevice(const std::u16string& name, const std::u16string& entry) {
        ASSERT_EQ(devices->setString(name, entry), RegistryStatus::kOk);
        addedDevices.push_back(name);
    }
    void setDevice(const std::u16string& text) { ASSERT_EQ(windows->setString(u"Device", text), RegistryStatus::kOk); }
    // Tells a missing value, nullopt, from one that is there but empty.
    std::optional<std::u16string> device() {
        std::u16string value;
        if (windows->getString(u"Device", &value) != RegistryStatus::kOk)
            return std::nullopt;
        return value;
    }
    std::u16string readDefault() {
        // A call that reports success without writing a name would show up as "unread".
        std::u16string name = u"unread";
        EXPECT_TRUE(printers->defaultPrinter(&name));
        return name;
    }

    // Declared before the keys opened through it, so it is destroyed after them.
    std::unique_ptr<Registry> registry;
    std::unique_ptr<RegistryKey> windows, devices;
    std::optional<std::u16string> savedDevice;
    std::vector<std::u16string> addedDevices, addedPrinterKeys;
    std::unique_ptr<PrinterSystem> printers;
};

// The value is split at commas and the first piece with text in it wins, its spaces kept. In ",,
// Spaced Out  ,winspool" the first two pieces are empty, so the third is the name; ",,," has none
// and gives an empty name.
TEST_F(SpoolerPrinters, TheDefaultIsTheFirstNonEmptyPieceKeptWhole) {
    const std::u16string longName(300, u'n');
    const struct {
        std::u16string device;
        std::u16string name;
    } cases[] = {
        {u"Office Laser,winspool,Ne00:", u"Office Laser"},
        {u",,  Spaced Out  ,winspool", u"  Spaced Out  "},
        {u"Alone", u"Alone"},
        {longName + u",winspool,LPT1:", longName},  // past the old room of 120 characters
        {u",,,", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device.begin(), c.device.end()));
        setDevice(c.device);
        EXPECT_EQ(readDefault(), c.name);
    }
    // A missing value is no error: the read succeeds with an empty name.
    ASSERT_EQ(windows->deleteValue(u"Device"), RegistryStatus::kOk);
    EXPECT_EQ(readDefault(), u"");
}

TEST_F(SpoolerPrinters, SwitchesOnlyToAPrinterWithADevicesEntry) {
    addDevice(kPrinter, u"winspool,Ne01:");
    setDevice(u"Office Laser,winspool,Ne00:");
    ASSERT_TRUE(printers->setDefaultPrinter(kPrinter));
    // The new value is the printer's name, a comma and its "devices" entry.
    EXPECT_EQ(device(), kPrinter + u",winspool,Ne01:");
    EXPECT_EQ(readDefault(), kPrinter);

    // Unknown printers, and names that would make "device" name another
    // (the one with a comma has an entry).
    addDevice(u"ZEL,Test", u"winspool,Ne02:");
    // Read back by the rule of the first piece, "ZEL,Test" would name a printer "ZEL". Each
    // refusal must leave the value of the earlier switch as it was.
    for (const std::u16string& name : {std::u16string(u"ZEL Test Without Entry"), std::u16string(u"ZEL,Test"),
                                       std::u16string(u"ZEL\tTest")}) {
        EXPECT_FALSE(printers->setDefaultPrinter(name));
        EXPECT_EQ(device(), kPrinter + u",winspool,Ne01:");
    }

    // A long name is written whole, and empty clears the default.
    const std::u16string longName = u"ZEL " + std::u16string(250, u'L');
    addDevice(longName, u"winspool,Ne04:");
    ASSERT_TRUE(printers->setDefaultPrinter(longName));
    EXPECT_EQ(readDefault(), longName);
    ASSERT_TRUE(printers->setDefaultPrinter(u""));
    // Clearing removes the value altogether; it does not store an empty text.
    EXPECT_EQ(device(), std::nullopt);
    EXPECT_EQ(readDefault(), u"");
}

TEST_F(SpoolerPrinters, ReadsTheDriverOfThePrintersKeyWhole) {
    // 316 characters, to show that a long driver name is not cut.
    const std::u16string driver = u"ZEL Test Driver " + std::u16string(300, u'd');
    std::unique_ptr<RegistryKey> key;
    // Creating a key under the local machine needs the rights to write there; without them the
    // test stops here.
    ASSERT_EQ(registry->createKey(RegistryRoot::kLocalMachine, kPrintersKey + kPrinter, kRegistryReadWrite, &key),
              RegistryStatus::kOk);
    // Noted once the key exists, so TearDown deletes it with its values. The local handle is
    // closed by then, because it goes when the test body ends.
    addedPrinterKeys.push_back(kPrinter);
    std::u16string out = u"unchanged";
    // A failed read must leave the caller's text alone.
    EXPECT_FALSE(printers->driverName(kPrinter, &out));  // the key has no driver yet
    EXPECT_EQ(out, u"unchanged");
    ASSERT_EQ(key->setString(u"Printer Driver", driver), RegistryStatus::kOk);
    ASSERT_TRUE(printers->driverName(kPrinter, &out));
    EXPECT_EQ(out, driver);

    // A name reaches no key but its own.
    out = u"unchanged";
    // The test printer has a driver by now, so a name with a path in it that reached its key would
    // succeed and be noticed.
    for (const std::u16string& name : {std::u16string(u"ZEL Test Unknown"), std::u16string(u""),
                                       u"..\\Printers\\" + kPrinter, std::u16string(u"ZEL\nTest")}) {
        EXPECT_FALSE(printers->driverName(name, &out));
        EXPECT_EQ(out, u"unchanged");
    }
}

TEST_F(SpoolerPrinters, ListsTheSpoolersPrinters) {
    // The stale entry shows that the list is replaced, not appended to. A machine may have no
    // printers, so an empty list passes.
    std::vector<PrinterEntry> all = {{u"stale", u"stale"}};
    ASSERT_TRUE(printers->listPrinters(&all));
    for (const PrinterEntry& p : all)
        EXPECT_FALSE(p.name.empty());
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const PrinterEntry& p) { return p.name == u"stale"; }));
}

TEST_F(SpoolerPrinters, PrintsByTheFileTypesPrintCommand) {
    // The space and the letter outside ASCII test the quoting and the conversion of paths; the
    // process id keeps runs at the same time apart.
    const fs::path folder = fs::u8path(temporaryFolder() + "zel print \xC3\xBC " + std::to_string(_getpid()));
    fs::create_directories(folder);
    const fs::path helper = folder / "print helper.exe";
    fs::copy_file(fs::u8path(std::string(ZEL_BUILD_DIR) + "/bin/zel_process_helper.exe"), helper);
    // A file type of the classes root whose print command is the helper.
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(registry->createKey(RegistryRoot::kClassesRoot, u".zelprinttest", kRegistryReadWrite, &key),
              RegistryStatus::kOk);
    // The unnamed value of the extension's key names the file type, whose print command is
    // registered next.
    key->setString(u"", u"ZELPrintTest.Document");
    ASSERT_EQ(registry->createKey(RegistryRoot::kClassesRoot, u"ZELPrintTest.Document\\shell\\print\\command",
                                  kRegistryReadWrite, &key),
              RegistryStatus::kOk);
    // The shell puts the document's path in place of %1, so the helper creates "notes
    // ✓.zelprinttest.printed" beside the document. The quotes keep paths with spaces in one piece.
    key->setString(u"", u"\"" + helper.u16string() + u"\" touch \"%1.printed\"");

    const fs::path document = folder / fs::u8path("notes \xE2\x9C\x93.zelprinttest");
    std::ofstream(document) << "notes";
    std::ofstream(folder / "plain.zelnoprint") << "notes";
    const bool printed = printers->printFile(document.u8string(), u"ignored");
    const bool unprintable = printers->printFile((folder / "plain.zelnoprint").u8string(), u"ignored");
    bool appeared = false;
    // Waits up to about ten seconds, since the command runs on its own after printFile returns. If
    // printing failed there is nothing to wait for.
    for (int i = 0; i < 200 && printed && !appeared; ++i) {
        appeared = fs::exists(folder / fs::u8path("notes \xE2\x9C\x93.zelprinttest.printed"));
        if (!appeared)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The byte 0xFF never occurs in UTF-8, so this path has no wide form.
    const bool badName = printers->printFile("zel-\xFF.zelprinttest", u"ignored");

    registry->deleteTree(RegistryRoot::kClassesRoot, u".zelprinttest");
    registry->deleteTree(RegistryRoot::kClassesRoot, u"ZELPrintTest.Document");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the helper lets go of its folder
    std::error_code ignored;
    // With the error code, a file still in use does not throw and end the test before its checks.
    fs::remove_all(folder, ignored);

    // The results were kept until here so that the registry and the folder are cleaned up before
    // they are judged.
    EXPECT_TRUE(printed);
    EXPECT_TRUE(appeared);
    EXPECT_FALSE(unprintable);
    EXPECT_FALSE(badName);
}

}  // namespace
}  // namespace zelplatform

#endif
