/*
 * Drives the shell context menu extension through its COM interfaces, with doubles in place of the
 * registry, the user interface and the mail client. A test first selects files, which initializes
 * the extension, and then asks what the menu offers, reads its help texts or invokes a command;
 * the answers depend on the class of the latest accepted selection. The doubles record what the
 * extension asked of them, so effects such as a sent mail are checked there. The last test calls
 * the mailing function directly, without the extension.
 */
#include "zelshell/mail.h"
#include "zelshell/shell_resources.h"
#include "zelshell/shell_ext.h"

#include "zelplatform/data_object.h"
#include "zelplatform/recorded_menu.h"

#include "../../platform/doubles/mail_double.h"
#include "../../platform/doubles/registry_double.h"
#include "../../platform/doubles/ui_double.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ZELShell {
namespace {

namespace fs = std::filesystem;
using zelplatform::RecordedMenu;
using zelplatform::RegistryRoot;

// Widens byte by byte without decoding, which is right for the ASCII paths used here but not for
// UTF-8. The cast to unsigned char stops sign extension: 0xE9 becomes 0x00E9, not 0xFFE9.
std::u16string Wide(const std::string& s) {
    std::u16string out;
    for (char c : s)
        out += char16_t(static_cast<unsigned char>(c));
    return out;
}

class ContextMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zel-menu-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        fs::create_directory(folder / "sub");
        // A file type is found in two steps: the extension names a type, and that type may have a
        // shell\print key. Here .txt leads to a print command and .bin does not.
        registry.setDefault(RegistryRoot::kClassesRoot, u".txt", u"txtfile");
        registry.setDefault(RegistryRoot::kClassesRoot, u"txtfile\\shell\\print", u"");
        registry.setDefault(RegistryRoot::kClassesRoot, u".bin", u"binfile");
        // The extension gets pointers to this fixture's members, so they are installed before it
        // is created and withdrawn in TearDown before the members are destroyed.
        SetShellServices(ShellServices{&registry, &ui, &mail});
        void* out = nullptr;
        ASSERT_EQ(CZELShellExt::Create(nullptr, IID_IContextMenu, &out), S_OK);
        menu = static_cast<IContextMenu*>(out);
        // A second interface of the same object, with its own reference; that is why TearDown
        // releases both pointers. The first pointer is already saved in menu, so out can be
        // reused.
        menu->QueryInterface(IID_IShellExtInit, &out);
        init = static_cast<IShellExtInit*>(out);
    }
    void TearDown() override {
        init->Release();
        menu->Release();
        SetShellServices(ShellServices{});
        fs::remove_all(folder);
    }

    // Names are files made in the scratch folder; "sub" is a folder.
    HRESULT Select(const std::vector<std::string>& names) {
        std::vector<std::u16string> paths;
        for (const std::string& n : names) {
            if (n != "sub")
                std::ofstream(folder / n) << "x";
            paths.push_back(Wide((folder / n).string()));
        }
        // The data object starts with one reference owned here, which is released once Initialize
        // has returned, whatever its result.
        IDataObject* data = zelplatform::createFileListDataObject(paths);
        const HRESULT hr = init->Initialize(nullptr, data, nullptr);
        data->Release();
        return hr;
    }
    // What the menu shows: offsets of the items, -1 for a separator.
    std::vector<int> Offered(HRESULT* hr = nullptr, UINT flags = 0) {
        RecordedMenu recorded;
        // Identifiers may run from 1000 to 1999, and an item's offset is its identifier less 1000:
        // 1012 is reported as 12.
        const HRESULT result = menu->QueryContextMenu(recorded.handle(), 0, 1000, 1999, flags);
        if (hr)
            *hr = result;
        std::vector<int> out;
        for (const auto& item : recorded.items)
            out.push_back(item.separator ? -1 : int(item.id) - 1000);
        return out;
    }
    HRESULT Invoke(UINT offset) {
        CMINVOKECOMMANDINFO info{};
        info.cbSize = sizeof info;
        // A verb pointer whose high part is zero carries a command offset instead of the address
        // of a name.
        info.lpVerb = reinterpret_cast<const char*>(std::uintptr_t(offset));
        return menu->InvokeCommand(&info);
    }
    std::u16string HelpW(UINT offset, UINT type = GCS_HELPTEXTW, HRESULT* hr = nullptr) {
        char16_t buffer[256] = {};
        // The size counts characters, not bytes. The buffer starts zeroed, so a call that writes
        // nothing yields an empty string.
        const HRESULT result = menu->GetCommandString(offset, type, nullptr, reinterpret_cast<char*>(buffer), 256);
        if (hr)
            *hr = result;
        return buffer;
    }

    fs::path folder;
    zelplatform::RegistryDouble registry;
    zelplatform::RecordingUserInterface ui;
    zelplatform::RecordingMailClient mail;
    IContextMenu* menu = nullptr;
    IShellExtInit* init = nullptr;
};

TEST_F(ContextMenuTest, OffersEntriesBySelection) {
    const std::vector<int> none;
    // Offset 12 is the mail command, 50 and 51 are the publishing pair, and -1 marks a separator.
    const std::vector<int> mailing = {12, -1};
    const std::vector<int> publishing = {-1, 50, 51, -1};
    struct Case {
        std::vector<std::string> names;
        std::vector<int> offered;
    } cases[] = {
        {{"a.zel", "b.zel"}, mailing},
        {{"a.ZEL"}, mailing},
        {{"a.zel", "b.zel", "sub"}, none},  // two packages of three items
        {{"d.krd"}, publishing},
        {{"d.KRX"}, publishing},
        {{"m.sdr"}, publishing},
        {{"t.txt"}, publishing},           // a print command
        {{"b.bin"}, none},                 // a type without one
        {{"u.unknown"}, none},
        {{"noextension"}, none},
        {{"t.txt", "u.txt"}, none},        // publishing needs exactly one file
        {{"a.zel", "sub"}, none},          // a package beside a folder
        {{"sub", "d.krd"}, publishing},    // the first file gives the class
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Select(c.names), S_OK) << c.names[0];
        HRESULT hr = S_OK;
        EXPECT_EQ(Offered(&hr), c.offered) << c.names[0] << " of " << c.names.size();
        // By convention the result code is one more than the highest offset used. The extension
        // returns 100 even when it adds nothing, so offsets 0 to 99 count as taken.
        EXPECT_EQ(hr, 100);
    }
    // The last case selected a publishable file, so the empty menu here comes from the flag and
    // not from the selection.
    EXPECT_EQ(Offered(nullptr, CMF_DEFAULTONLY), none);
    HRESULT hr = E_FAIL;
    Offered(&hr, CMF_DEFAULTONLY);
    EXPECT_EQ(hr, S_OK);
}

TEST_F(ContextMenuTest, ALaterSelectionForgetsTheEarlierOne) {
    ASSERT_EQ(Select({"a.zel", "b.zel"}), S_OK);
    ASSERT_EQ(Offered(), (std::vector<int>{12, -1}));
    // One package and one text file suit neither mailing nor publishing, so any item shown would
    // be left from the earlier pair.
    ASSERT_EQ(Select({"a.zel", "t.txt"}), S_OK);
    EXPECT_TRUE(Offered().empty());
    ASSERT_EQ(Select({"sub", "t.txt"}), S_OK);
    EXPECT_EQ(Offered(), (std::vector<int>{-1, 50, 51, -1}));
    // A selection without a list keeps the one before.
    IDataObject* empty = zelplatform::createFileListDataObject({});
    EXPECT_EQ(init->Initialize(nullptr, empty, nullptr), E_INVALIDARG);
    empty->Release();
    EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Offered(), (std::vector<int>{-1, 50, 51, -1}));
}

TEST_F(ContextMenuTest, ReadsLongPathsAndProgramIdentifiersWhole) {
    // Past the old rooms of 260 characters and 260 bytes: cut, they would
    // name another file or another file type.
    const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e');
    fs::create_directories(folder / deep);
    const std::u16string longType(300, u't');
    registry.setDefault(RegistryRoot::kClassesRoot, u".longtype", longType);
    registry.setDefault(RegistryRoot::kClassesRoot, longType + u"\\shell\\print", u"");
    // A decoy: a type name cut to 259 characters would land on this print command.
    registry.setDefault(RegistryRoot::kClassesRoot, longType.substr(0, 259) + u"\\shell\\print", u"");
    ASSERT_EQ(Select({deep + "/drawing.krd"}), S_OK);
    EXPECT_EQ(Offered(), (std::vector<int>{-1, 50, 51, -1}));
    EXPECT_EQ(ClassifyFile(u"/x/a.longtype", registry), kPrintable);
    registry.setDefault(RegistryRoot::kClassesRoot, u".cut", longType.substr(0, 280));
    // This type has 280 characters and no print command. Read whole, it is not publishable; cut to
    // 259, it would hit the decoy and count as printable.
    EXPECT_EQ(ClassifyFile(u"/x/a.cut", registry), kNotPublishable);
}

TEST_F(ContextMenuTest, AnswersHelpTextsInBothWidthsAndRefusesNarrowVerbs) {
    auto resources = LoadShellResources();
    ASSERT_NE(resources, nullptr);
    ASSERT_EQ(Select({"a.zel", "b.zel"}), S_OK);
    EXPECT_EQ(HelpW(12), resources->loadString(109));
    // Offset 11, the merge command, still has a help text although the menu does not offer it for
    // this selection.
    EXPECT_EQ(HelpW(11), resources->loadString(108));
    HRESULT hr = S_OK;
    HelpW(12, GCS_VERBA, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
    // An unknown offset within a known class succeeds with an empty text; the unknown class at the
    // end of this test gives an error instead.
    EXPECT_EQ(HelpW(40, GCS_HELPTEXTW, &hr), u"");
    EXPECT_EQ(hr, S_OK);

    ASSERT_EQ(Select({"d.krd"}), S_OK);
    EXPECT_EQ(HelpW(50, GCS_VERBW), resources->loadString(110));
    HelpW(50, GCS_VERBA, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
    char narrow[256] = {};
    ASSERT_EQ(menu->GetCommandString(51, GCS_HELPTEXTA, nullptr, narrow, sizeof narrow), S_OK);
    EXPECT_EQ(Wide(narrow), resources->loadString(111));
    // A small buffer gets the start of the text and its terminator.
    char16_t small[5] = {u'x', u'x', u'x', u'x', u'x'};
    ASSERT_EQ(menu->GetCommandString(51, GCS_HELPTEXTW, nullptr, reinterpret_cast<char*>(small), 5), S_OK);
    EXPECT_EQ(std::u16string(small), resources->loadString(111).substr(0, 4));

    ASSERT_EQ(Select({"u.unknown"}), S_OK);
    HelpW(50, GCS_HELPTEXTW, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
}

TEST_F(ContextMenuTest, DispatchesCommandsByClass) {
    ASSERT_EQ(Select({"a.zel", "b.zel"}), S_OK);
    EXPECT_EQ(Invoke(12), S_OK);
    ASSERT_EQ(mail.sent.size(), 1u);
    EXPECT_EQ(mail.sent[0].attachments,
              (std::vector<std::u16string>{Wide((folder / "a.zel").string()), Wide((folder / "b.zel").string())}));
    // The subject is the first file's name without its folder, and the flag records that it was
    // derived and not given by a caller.
    EXPECT_EQ(mail.sent[0].subject, u"a.zel");
    EXPECT_TRUE(mail.sent[0].subjectIsFirstFileName);
    EXPECT_EQ(Invoke(50), E_INVALIDARG);
    // Merge with the save dialog cancelled: success, nothing done.
    EXPECT_EQ(Invoke(11), S_OK);
    EXPECT_EQ(ui.proposals.size(), 1u);
    CMINVOKECOMMANDINFO named{};
    // A real string pointer means a verb given by name, which is refused; only offsets are
    // accepted.
    named.lpVerb = "mail";
    EXPECT_EQ(menu->InvokeCommand(&named), E_INVALIDARG);

    ASSERT_EQ(Select({"t.txt", "u.txt"}), S_OK);
    // The menu offers nothing for two text files, yet the command is accepted: dispatch looks at
    // the class, not at what was offered.
    EXPECT_EQ(Invoke(50), S_OK);
    EXPECT_EQ(Invoke(12), E_INVALIDARG);
    ASSERT_EQ(Select({"u.unknown"}), S_OK);
    // With an unclassified selection the mail command reports success but does nothing, so the
    // count of sent mails stays at one.
    EXPECT_EQ(Invoke(12), S_OK);
    EXPECT_EQ(mail.sent.size(), 1u);
}

TEST(SendPackagesByMail, ReportsEmptyAndUnattachableListsWithoutSending) {
    zelplatform::RecordingMailClient client;
    zelplatform::RecordingUserInterface ui;
    auto resources = LoadShellResources();
    // An empty list is reported to the user with a single message, and the mail client is never
    // called.
    EXPECT_EQ(SendPackagesByMail({}, nullptr, client, ui, resources.get()), zelplatform::MailOutcome::kFailed);
    EXPECT_EQ(ui.messages, (std::vector<std::u16string>{resources->loadString(117)}));
    EXPECT_TRUE(client.sent.empty());

    ui.messages.clear();
    // A low surrogate without its partner is not valid UTF-16, so this path has no proper
    // conversion. The message names the path after the fixed text.
    const std::u16string bad = u"/x/\xDC00.zel";
    EXPECT_EQ(SendPackagesByMail({bad}, nullptr, client, ui, resources.get()), zelplatform::MailOutcome::kFailed);
    EXPECT_EQ(ui.messages, (std::vector<std::u16string>{resources->loadString(121) + bad}));
    EXPECT_TRUE(client.sent.empty());

    // The client's outcome comes back, and what it left out is reported.
    ui.messages.clear();
    // Sets the double's scripted reply: no client was found and one file was left out. Both must
    // get through, the outcome as the return value and the file as a message.
    client.answer.outcome = zelplatform::MailOutcome::kNoClient;
    client.answer.leftOut = {u"/x/b.zel"};
    const std::u16string subject = u"Packages";
    EXPECT_EQ(SendPackagesByMail({u"/x/a.zel", u"/x/b.zel"}, &subject, client, ui, resources.get()),
              zelplatform::MailOutcome::kNoClient);
    // Exactly one entry also confirms that neither earlier call reached the client.
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].subject, subject);
    EXPECT_FALSE(client.sent[0].subjectIsFirstFileName);
    EXPECT_EQ(client.sent[0].body, resources->loadString(106));
    EXPECT_EQ(ui.messages, (std::vector<std::u16string>{resources->loadString(121) + u"/x/b.zel"}));
}

}  // namespace
}  // namespace ZELShell
