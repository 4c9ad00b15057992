// The CUPS printer system over scripted answers of its commands.

#include <gtest/gtest.h>

#include "zelplatform/printers.h"

#include <map>

namespace {

using namespace zelplatform;

// Stands in for the running of commands: answers are looked up by command line and each call is
// kept. The runner holds a pointer to this object, so the object must stay in place for as long as
// the printer system is used.
struct Scripted {
    // Maps a command line, its arguments joined by single spaces, to its exit status and standard
    // output.
    std::map<std::string, std::pair<int, std::string>> answers;
    std::vector<std::vector<std::string>> calls;

    CommandRunner runner() {
        return [this](const std::vector<std::string>& argv, std::string* out) {
            calls.push_back(argv);
            // For example, {"lpstat", "-d"} becomes "lpstat -d".
            std::string key;
            for (const std::string& a : argv)
                key += (key.empty() ? "" : " ") + a;
            auto found = answers.find(key);
            // A command without a scripted answer fails with 1, except lp, which succeeds so that
            // print calls need no entry.
            if (found == answers.end())
                return argv[0] == "lp" ? 0 : 1;
            if (out)
                *out = found->second.second;
            return found->second.first;
        };
    }
};

// Describes two queues and an instance, zelwriter/draft. The option lines use single quotes,
// double quotes and spaces escaped by a backslash, so the parser meets each form.
Scripted Office() {
    Scripted s;
    s.answers["lpstat -e"] = {0, "office\nzelwriter\nzelwriter/draft\n"};
    s.answers["lpstat -d"] = {0, "system default destination: office\n"};
    s.answers["lpoptions -p office"] = {
        0, "copies=1 device-uri=ipp://x/ printer-info='Office Laser' printer-make-and-model='HP LaserJet 4'\n"};
    s.answers["lpoptions -p zelwriter"] = {
        0, "printer-info=Kestrane\\ ZEL\\ Writer\\ for\\ 2D "
           "printer-make-and-model=\"Kestrane ZEL Writer for 2D Virtual Printer Driver\" printer-type=4\n"};
    return s;
}

TEST(CupsPrinters, NamesComeFromDescriptionsAndDriversFromMakeAndModel) {
    Scripted s = Office();
    auto printers = createCupsPrinterSystem(s.runner());
    std::vector<PrinterEntry> all;
    ASSERT_TRUE(printers->listPrinters(&all));
    ASSERT_EQ(all.size(), 2u);  // the instance shares its queue's printer
    EXPECT_EQ(all[0].name, u"Office Laser");
    EXPECT_EQ(all[0].driver, u"HP LaserJet 4");
    EXPECT_EQ(all[1].name, u"Kestrane ZEL Writer for 2D");
    EXPECT_EQ(all[1].driver, u"Kestrane ZEL Writer for 2D Virtual Printer Driver");
    std::u16string name;
    // lpstat names the queue, "office", but the caller gets its description.
    ASSERT_TRUE(printers->defaultPrinter(&name));
    EXPECT_EQ(name, u"Office Laser");
}

TEST(CupsPrinters, SwitchesOnlyThisProcesssDefaultAndPrintsToIt) {
    Scripted s = Office();
    auto printers = createCupsPrinterSystem(s.runner());
    ASSERT_TRUE(printers->setDefaultPrinter(u"Kestrane ZEL Writer for 2D"));
    // A refused switch must leave the earlier choice in force, which the print below relies on.
    EXPECT_FALSE(printers->setDefaultPrinter(u"No Such Printer"));
    ASSERT_TRUE(printers->printFile("/d/-notes.txt", u"-notes.txt"));
    // The description is turned back into the queue name. The title follows -t as an argument of
    // its own, and "--" ends the options before the path.
    EXPECT_EQ(s.calls.back(),
              (std::vector<std::string>{"lp", "-d", "zelwriter", "-t", "-notes.txt", "--", "/d/-notes.txt"}));
    for (const auto& call : s.calls)
        EXPECT_NE(call[0], "lpadmin");  // the user's default stays
    std::u16string name;
    // The script still answers "office" for the system default, so this name can only come from
    // the switch above.
    ASSERT_TRUE(printers->defaultPrinter(&name));
    EXPECT_EQ(name, u"Kestrane ZEL Writer for 2D");
}

TEST(CupsPrinters, NoDefaultReadsAsEmpty) {
    Scripted s = Office();
    s.answers["lpstat -d"] = {0, "no system default destination\n"};
    auto printers = createCupsPrinterSystem(s.runner());
    // Starts non-empty, so the check shows that the call cleared it.
    std::u16string name = u"x";
    ASSERT_TRUE(printers->defaultPrinter(&name));
    EXPECT_EQ(name, u"");
    // The script would let lp succeed, so the refusal comes from the printer system itself.
    EXPECT_FALSE(printers->printFile("/d/a.txt", u"a.txt"));

    // With no answers lpstat fails. That is reported as false, unlike the successful empty name of
    // a system without a default.
    Scripted broken;
    auto unreadable = createCupsPrinterSystem(broken.runner());
    EXPECT_FALSE(unreadable->defaultPrinter(&name));
}

}  // namespace
