// The printer route: switching to the package printer and back, the job's
// settings, and the watcher that waits for a complete package.

#include <gtest/gtest.h>

#include "../../platform/doubles/printers_double.h"
#include "support/publish_fixture.h"
#include "zelshell/module_lock.h"

#include <thread>

namespace {

using namespace shelltest;


const std::u16string kOffice = u"Office";
const std::u16string kWriter = ZELShell::kPackagePrinterName;

class PrintRoute : public ::testing::Test, public PublishFixture {
protected:
    void SetUp() override {
        printers = std::make_shared<zelplatform::PrinterSystemDouble>();
        printers->printers = {{kOffice, u"Laser Driver"}, {kWriter, ZELShell::kPackagePrinterDriver}};
        printers->current = kOffice;
        services.printers = printers;
        services.classify = [](const std::u16string& p) { return p.size() > 4 && p.substr(p.size() - 4) == u".txt" ? 2 : 1; };
        // The printer writes the package at the path its settings name, in
        // two pieces with a pause of several polls between them.
        printers->onPrint = [this](const std::string& document) {
            const std::string target = Narrow(writer->value(ZELShell::kWriterPathValue));
            const std::string stem = document.substr(document.find_last_of('/') + 1, document.size() - 4 - document.find_last_of('/') - 1);
            const std::string bytes = ReadFile(path("source-" + stem + ".pkg"));
            if (!writesPackage)
                return true;
            writers.emplace_back([=] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                WriteFile(target, bytes.substr(0, bytes.size() / 2));
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                WriteFile(target, bytes);
            });
            return printSucceeds;
        };
    }
    void TearDown() override {
        ZELShell::WaitForPrintJobs();
        for (std::thread& t : writers)
            t.join();
    }
    std::string document(const std::string& stem) {
        WriteFile(path(stem + ".txt"), "notes");
        WriteZipfilePackage(path("source-" + stem + ".pkg"), stem);
        return path(stem + ".txt");
    }
    HRESULT publishAndMail(const std::vector<std::string>& files) {
        std::vector<std::u16string> wide;
        for (const std::string& f : files)
            wide.push_back(Wide(f));
        std::vector<std::u16string> outgoing;
        return ZELShell::PublishAndMailCommand(wide, outgoing, services);
    }
    HRESULT publish(const std::string& file) { return ZELShell::PublishCommand({Wide(file)}, services); }

    std::shared_ptr<zelplatform::PrinterSystemDouble> printers;
    std::vector<std::thread> writers;
    bool writesPackage = true;
    bool printSucceeds = true;
};

TEST_F(PrintRoute, MailsThePackageOnlyOnceItIsComplete) {
    const std::string notes = document("notes");
    ASSERT_EQ(publishAndMail({notes}), S_OK);
    EXPECT_GE(ZELShell::ModuleLockCount(), 1);  // the watcher holds the module
    ZELShell::WaitForPrintJobs();

    ASSERT_EQ(mailer->sent.size(), 1u);
    EXPECT_EQ(mailer->sent[0], std::vector<std::u16string>{wpath("notes.zel")});
    EXPECT_EQ(mailer->contents[0], ReadFile(path("source-notes.pkg")));
    EXPECT_FALSE(Exists(path("notes.zel")));  // the mail client finished with it

    const auto printed = printers->printed();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].path, notes);
    EXPECT_EQ(printed[0].title, u"notes.txt");
    EXPECT_EQ(printed[0].printer, kWriter);
    EXPECT_EQ(printers->now(), kOffice);

    // The tag is a braced GUID while the job runs, empty after.
    const auto history = writer->history();
    std::vector<std::u16string> tags;
    for (const auto& [name, value] : history)
        if (name == ZELShell::kWriterTagValue)
            tags.push_back(value);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0], u"");
    EXPECT_EQ(tags[1].size(), 38u);
    EXPECT_EQ(tags[1].front(), u'{');
    EXPECT_EQ(tags[1].back(), u'}');
    EXPECT_EQ(tags[2], u"");
    EXPECT_EQ(writer->value(ZELShell::kWriterPathValue), wpath("notes.zel"));
}

TEST_F(PrintRoute, KeepsAPackageTheMailClientMayStillRead) {
    mailer->answer = zelplatform::MailOutcome::kHandedOver;
    ASSERT_EQ(publishAndMail({document("notes")}), S_OK);
    ZELShell::WaitForPrintJobs();
    ASSERT_EQ(mailer->sent.size(), 1u);
    EXPECT_TRUE(Exists(path("notes.zel")));
    EXPECT_EQ(observer->kept(), std::vector<std::u16string>{wpath("notes.zel")});
}

TEST_F(PrintRoute, PublishOpensTheChosenPackage) {
    ui->saveAnswer = wpath("chosen.zel");
    ASSERT_EQ(publish(document("notes")), S_OK);
    ZELShell::WaitForPrintJobs();
    EXPECT_EQ(ui->proposals, std::vector<std::u16string>{wpath("notes.zel")});
    EXPECT_EQ(ui->opened, std::vector<std::u16string>{wpath("chosen.zel")});
    EXPECT_EQ(ReadFile(path("chosen.zel")), ReadFile(path("source-notes.pkg")));
    EXPECT_TRUE(mailer->sent.empty());
}

TEST_F(PrintRoute, GivesUpAtTheLimitWhenNoCompletePackageAppears) {
    services.watchLimit = std::chrono::milliseconds(300);
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"never written", [this] { writesPackage = false; }},
        {"empty file", [this] {
             writesPackage = false;
             WriteFile(path("chosen.zel"), "");
         }},
        // An older file the user chose to replace, which the printer never touches.
        {"older file", [this] {
             writesPackage = false;
             WriteZipfilePackage(path("chosen.zel"), "old");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        ui->saveAnswer = wpath("chosen.zel");
        ui->opened.clear();
        ASSERT_EQ(publish(document("notes")), S_OK);
        ZELShell::WaitForPrintJobs();
        EXPECT_TRUE(ui->opened.empty());
        EXPECT_EQ(observer->failures().back(), "the package printer wrote no complete package in time");
        EXPECT_EQ(writer->value(ZELShell::kWriterTagValue), u"");
        EXPECT_EQ(printers->now(), kOffice);
        std::remove(path("chosen.zel").c_str());
    }
}

TEST_F(PrintRoute, WithoutThePackagePrinterShowsMessage112) {
    printers->printers = {{kOffice, u"Laser Driver"}};
    EXPECT_EQ(publishAndMail({document("notes")}), E_FAIL);
    printers->defaultReadable = false;
    EXPECT_EQ(publishAndMail({document("notes")}), E_FAIL);
    EXPECT_EQ(ui->messages, (std::vector<std::u16string>{u"No printer", u"No printer"}));
    EXPECT_TRUE(printers->printed().empty());
    EXPECT_EQ(printers->now(), kOffice);
}

TEST_F(PrintRoute, AMatchingDriverUnderAnotherNameFailsAndRestoresThePrinter) {
    printers->printers = {{kOffice, u"Laser Driver"}, {u"ZEL Writer", ZELShell::kPackagePrinterDriver}};
    EXPECT_EQ(publishAndMail({document("notes")}), E_FAIL);
    EXPECT_TRUE(printers->printed().empty());
    EXPECT_EQ(printers->changes(), (std::vector<std::u16string>{kWriter, kOffice}));
    EXPECT_EQ(printers->now(), kOffice);
}

TEST_F(PrintRoute, APackagePrinterAlreadyDefaultIsNeitherRememberedNorRestored) {
    // Its driver carries the printer's own name.
    printers->printers = {{kWriter, kWriter}};
    printers->current = kWriter;
    ASSERT_EQ(publishAndMail({document("notes")}), S_OK);
    ZELShell::WaitForPrintJobs();
    EXPECT_TRUE(printers->changes().empty());
    EXPECT_EQ(mailer->sent.size(), 1u);
}

TEST_F(PrintRoute, SettingsThatCannotBeWrittenFailBeforePrinting) {
    for (const char16_t* value : {ZELShell::kWriterPathValue, ZELShell::kWriterTagValue}) {
        writer->failing = {value};
        EXPECT_EQ(publishAndMail({document("notes")}), E_FAIL);
        EXPECT_TRUE(printers->printed().empty());
        EXPECT_EQ(printers->now(), kOffice);
    }
}

TEST_F(PrintRoute, AFailedPrintCommandClearsTheTagAndRestoresThePrinter) {
    printSucceeds = false;
    EXPECT_EQ(publishAndMail({document("notes")}), E_FAIL);
    EXPECT_EQ(writer->value(ZELShell::kWriterTagValue), u"");
    EXPECT_EQ(printers->now(), kOffice);
    EXPECT_TRUE(mailer->sent.empty());
}

TEST_F(PrintRoute, ASecondJobWaitsForTheFirstAndKeepsItsOwnName) {
    const std::string a = document("a");
    const std::string b = document("b");
    ASSERT_EQ(publishAndMail({a, b}), S_OK);
    ZELShell::WaitForPrintJobs();
    ASSERT_EQ(mailer->sent.size(), 2u);
    EXPECT_EQ(mailer->sent[0], std::vector<std::u16string>{wpath("a.zel")});
    EXPECT_EQ(mailer->sent[1], std::vector<std::u16string>{wpath("b.zel")});
    EXPECT_EQ(mailer->contents[0], ReadFile(path("source-a.pkg")));
    EXPECT_EQ(mailer->contents[1], ReadFile(path("source-b.pkg")));
    EXPECT_EQ(printers->printed().size(), 2u);
    EXPECT_EQ(printers->now(), kOffice);
}

}  // namespace
