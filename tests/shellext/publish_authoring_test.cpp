// The CAD and 3D design routes against doubles of the two applications.

#include <gtest/gtest.h>

#include "../../platform/doubles/authoring_doubles.h"
#include "support/publish_fixture.h"

#include <algorithm>

namespace {

using namespace shelltest;
using zelplatform::CadApplicationDouble;
using zelplatform::CadLayoutSetup;
using zelplatform::DesignApplicationDouble;

// Registers an application double as running, or its factory as the way
// to start one; revoked at the end of the test.
class Registration {
public:
    template <class App>
    static Registration running(std::shared_ptr<typename App::State> state, const CLSID& classId) {
        Registration r;
        App* app = new App(state);
        app->AddRef();
        zelplatform::RegisterActiveObject(static_cast<IUnknown*>(static_cast<IDispatch*>(app)), classId, 0, &r.token_);
        app->Release();
        r.running_ = true;
        return r;
    }
    template <class App>
    static Registration startable(std::shared_ptr<typename App::State> state, const CLSID& classId) {
        Registration r;
        auto* factory = new zelplatform::doubles::Factory<App>(state);
        factory->AddRef();
        zelplatform::CoRegisterClassObject(classId, factory, CLSCTX_ALL, 0, &r.token_);
        factory->Release();
        return r;
    }
    Registration(Registration&& o) noexcept : token_(o.token_), running_(o.running_) { o.token_ = 0; }
    ~Registration() {
        if (token_ && running_)
            zelplatform::RevokeActiveObject(token_, nullptr);
        else if (token_)
            zelplatform::CoRevokeClassObject(token_);
    }

private:
    Registration() = default;
    DWORD token_ = 0;
    bool running_ = false;
};

class CadRoute : public ::testing::Test, public PublishFixture {
protected:
    void SetUp() override {
        state = std::make_shared<CadApplicationDouble::State>();
        drawing = path("plan.krd");
        WriteFile(drawing, "drawing");
    }
    std::string layoutSource(const std::string& name) {
        const std::string source = path("source-" + name + ".pkg");
        WriteZipfilePackage(source, name);
        return source;
    }
    void layouts(std::vector<std::pair<std::string, bool>> list) {
        for (auto& [name, model] : list)
            state->layouts.push_back(CadLayoutSetup{Wide(name), model, layoutSource(name)});
    }
    HRESULT publish(ZELShell::PublishMode mode) {
        return ZELShell::PublishDrawing(Wide(drawing), mode, outgoing, services);
    }
    bool called(const std::string& name) const { return state->log.called(name); }

    std::shared_ptr<CadApplicationDouble::State> state;
    std::string drawing;
    std::vector<std::u16string> outgoing;
};

TEST_F(CadRoute, StartsTheApplicationMergesTheLayoutsModelFirstAndQuits) {
    // The model layout is not the first item of the collection.
    layouts({{"Sheet1", false}, {"Model", true}, {"Sheet2", false}});
    auto registered = Registration::startable<CadApplicationDouble>(state, CLSID_CadApplication);
    ASSERT_EQ(publish(ZELShell::kModePublishAndMail), S_OK) << ::testing::PrintToString(observer->failures());

    EXPECT_EQ(state->log.created, 1);
    EXPECT_TRUE(state->visible);
    const auto& calls = state->log.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Documents.Open " + drawing + " missing missing"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Plot.SetLayoutsToPlot Sheet1,Model,Sheet2"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Plot.PlotToFile " + path("plan.zel") + " ZEL6 eFolio.qcf"),
              calls.end());
    EXPECT_EQ(calls[calls.size() - 2], "Document.Close missing missing");
    EXPECT_EQ(calls.back(), "Application.Quit");
    EXPECT_EQ(windows, std::vector<std::intptr_t>{0x5150});

    EXPECT_EQ(outgoing, std::vector<std::u16string>{wpath("plan.zel")});
    EXPECT_EQ(SectionTitles(path("plan.zel")), (std::vector<std::string>{"Model", "Sheet1", "Sheet2"}));
#ifndef _WIN32
    // Python's zipfile and zel info read the merged package whole (the
    // Windows host test has Linux zel read a merge of the Windows build).
    std::string listed;
    EXPECT_EQ(RunProgram({"python3", "-c",
                          "import sys, zipfile\n"
                          "z = zipfile.ZipFile(sys.argv[1])\n"
                          "assert z.testzip() is None\n"
                          "print(sum(n.endswith('descriptor.xml') for n in z.namelist()))",
                          path("plan.zel")},
                         &listed),
              0);
    EXPECT_EQ(listed, "3\n");
    std::string info;
    ASSERT_EQ(RunProgram({std::string(ZEL_BUILD_DIR) + "/bin/zel", "info", "--json", path("plan.zel")}, &info), 0);
    const std::size_t model = info.find("\"title\": \"Model\"");
    const std::size_t sheet1 = info.find("\"title\": \"Sheet1\"");
    const std::size_t sheet2 = info.find("\"title\": \"Sheet2\"");
    EXPECT_TRUE(model < sheet1 && sheet1 < sheet2 && sheet2 != std::string::npos) << info;
#endif
    for (const char* layout : {"plan-Model.zel", "plan-Sheet1.zel", "plan-Sheet2.zel"})
        EXPECT_FALSE(Exists(path(layout))) << layout;
    EXPECT_TRUE(ui->proposals.empty());  // mode -1 asks nothing
}

TEST_F(CadRoute, LeavesARunningApplicationRunning) {
    layouts({{"Model", true}});
    auto registered = Registration::running<CadApplicationDouble>(state, CLSID_CadApplication);
    ASSERT_EQ(publish(ZELShell::kModePublishAndMail), S_OK);
    EXPECT_FALSE(called("Application.put_Visible"));
    EXPECT_TRUE(called("Document.Close"));
    EXPECT_FALSE(called("Application.Quit"));
    EXPECT_EQ(SectionTitles(path("plan.zel")), std::vector<std::string>{"Model"});
}

TEST_F(CadRoute, AsksForTheOutputAndOpensTheMergedPackage) {
    layouts({{"Model", true}, {"Sheet1", false}});
    WriteFile(path("plan.zel"), "someone's");
    ui->saveAnswer = wpath("chosen");  // without extension: the merge adds it
    auto registered = Registration::startable<CadApplicationDouble>(state, CLSID_CadApplication);
    ASSERT_EQ(publish(ZELShell::kModePublish), S_OK);
    EXPECT_EQ(ui->proposals, std::vector<std::u16string>{wpath("plan_1.zel")});
    EXPECT_EQ(ui->dialogTitles, std::vector<std::u16string>{u"Publish title"});
    EXPECT_EQ(ui->opened, std::vector<std::u16string>{wpath("chosen.zel")});
    EXPECT_EQ(SectionTitles(path("chosen.zel")), (std::vector<std::string>{"Model", "Sheet1"}));
    EXPECT_TRUE(outgoing.empty());
    EXPECT_EQ(ReadFile(path("plan.zel")), "someone's");
}

TEST_F(CadRoute, CancelledDialogMakesNothing) {
    layouts({{"Model", true}});
    auto registered = Registration::startable<CadApplicationDouble>(state, CLSID_CadApplication);
    EXPECT_EQ(publish(ZELShell::kModePublish), S_OK);
    EXPECT_FALSE(called("Plot.PlotToFile"));
    EXPECT_TRUE(called("Document.Close"));
    EXPECT_TRUE(called("Application.Quit"));
    EXPECT_FALSE(Exists(path("plan.zel")));
    EXPECT_TRUE(observer->made().empty());
}

TEST_F(CadRoute, UsesOnlyLayoutPackagesThePlotWrote) {
    // The user's own "plan-Sheet1.zel" is there; the plot writes no Sheet1.
    layouts({{"Model", true}});
    state->layouts.push_back(CadLayoutSetup{u"Sheet1", false, ""});
    WriteZipfilePackage(path("plan-Sheet1.zel"), "Users");
    const std::string before = ReadFile(path("plan-Sheet1.zel"));
    auto registered = Registration::startable<CadApplicationDouble>(state, CLSID_CadApplication);

    EXPECT_TRUE(FAILED(publish(ZELShell::kModePublishAndMail)));
    EXPECT_EQ(ReadFile(path("plan-Sheet1.zel")), before);
    EXPECT_FALSE(Exists(path("plan-Model.zel")));  // written by the plot, so deleted
    EXPECT_FALSE(Exists(path("plan.zel")));
    EXPECT_TRUE(outgoing.empty());
    EXPECT_TRUE(called("Application.Quit"));
}

TEST_F(CadRoute, RefusesLayoutNamesThatLeaveTheFolder) {
    for (const char* name : {"../x", "a/b", "a\\b", "C:x", ".."}) {
        SCOPED_TRACE(name);
        state = std::make_shared<CadApplicationDouble::State>();
        state->layouts.push_back(CadLayoutSetup{Wide(name), false, ""});
        auto registered = Registration::startable<CadApplicationDouble>(state, CLSID_CadApplication);
        EXPECT_EQ(publish(ZELShell::kModePublishAndMail), E_INVALIDARG);
        EXPECT_FALSE(called("Plot.SetLayoutsToPlot"));
        EXPECT_FALSE(called("Plot.PlotToFile"));
        EXPECT_TRUE(called("Document.Close"));
        EXPECT_TRUE(called("Application.Quit"));
    }
}

TEST_F(CadRoute, AnswersTheFirstFailureNotTheCloseOrQuit) {
    struct Case {
        const char* failing;
        bool plotted;
    };
    for (const Case& c : {Case{"Documents.Open", false}, Case{"Plot.PlotToFile", false},
                          Case{"Plot.SetLayoutsToPlot", false}, Case{"Document.Close", true}}) {
        SCOPED_TRACE(c.failing);
        state = std::make_shared<CadApplicationDouble::State>();
        layouts({{"Model", true}});
        state->log.failing = {c.failing};
        state->log.failure = ZEL_HRESULT(0x80041234u);
        auto registered = Registration::startable<CadApplicationDouble>(state, CLSID_CadApplication);
        EXPECT_EQ(publish(ZELShell::kModePublishAndMail), ZEL_HRESULT(0x80041234u));
        EXPECT_TRUE(called("Application.Quit"));
        EXPECT_EQ(Exists(path("plan.zel")), c.plotted);
        EXPECT_FALSE(Exists(path("plan-Model.zel")));
        std::remove(path("plan.zel").c_str());
        outgoing.clear();
    }
}

TEST_F(CadRoute, ReportsAFailedMergeAndStillDeletesThePlottedPackages) {
    state->layouts.push_back(CadLayoutSetup{u"Model", true, path("broken.pkg")});
    WriteFile(path("broken.pkg"), "(ZEL V06.00)not a zip archive");
    auto registered = Registration::startable<CadApplicationDouble>(state, CLSID_CadApplication);
    EXPECT_TRUE(FAILED(publish(ZELShell::kModePublishAndMail)));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].rfind(u"Library error\n\n", 0), 0u);
    EXPECT_FALSE(Exists(path("plan-Model.zel")));
    EXPECT_TRUE(outgoing.empty());
}

TEST_F(CadRoute, WithoutTheApplicationShowsMessage127) {
    EXPECT_EQ(publish(ZELShell::kModePublish), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(ui->messages, std::vector<std::u16string>{u"Cannot start"});
}

class DesignRoute : public ::testing::Test, public PublishFixture {
protected:
    void SetUp() override {
        state = std::make_shared<DesignApplicationDouble::State>();
        state->package = path("source.pkg");
        WriteZipfilePackage(state->package, "Model");
        document = path("part.spa");
        WriteFile(document, "part");
    }
    HRESULT publish(ZELShell::PublishMode mode) {
        return ZELShell::PublishDesignDocument(Wide(document), mode, outgoing, services);
    }
    std::shared_ptr<DesignApplicationDouble::State> state;
    std::string document;
    std::vector<std::u16string> outgoing;
};

TEST_F(DesignRoute, StartsSavesClosesAndQuitsInOrder) {
    auto registered = Registration::startable<DesignApplicationDouble>(state, CLSID_DesignApplication);
    ASSERT_EQ(publish(ZELShell::kModePublishAndMail), S_OK);
    EXPECT_EQ(state->log.calls, (std::vector<std::string>{
                                    "Application.Visible true",
                                    "Application.OpenDoc " + document + " missing",
                                    "Application.MainWindow",
                                    "Document.SaveCopy " + path("part.zel") + " true",
                                    "Document.Dirty false",
                                    "Document.Close true",
                                    "Application.Quit",
                                }));
    // The 32-bit handle is sign-extended.
    EXPECT_EQ(windows, std::vector<std::intptr_t>{std::intptr_t(int32_t(0x80001234u))});
    EXPECT_EQ(outgoing, std::vector<std::u16string>{wpath("part.zel")});
    EXPECT_EQ(SectionTitles(path("part.zel")), std::vector<std::string>{"Model"});
    EXPECT_TRUE(ui->opened.empty());
}

TEST_F(DesignRoute, ListsTheOutputOnlyAfterAGoodSave) {
    state->log.failing = {"Document.SaveCopy"};
    auto registered = Registration::running<DesignApplicationDouble>(state, CLSID_DesignApplication);
    EXPECT_EQ(publish(ZELShell::kModePublishAndMail), E_FAIL);
    EXPECT_TRUE(outgoing.empty());
    EXPECT_TRUE(state->log.called("Document.Close"));
    EXPECT_FALSE(state->log.called("Application.Visible"));
    EXPECT_FALSE(state->log.called("Application.Quit"));
}

TEST_F(DesignRoute, CancelledDialogSavesNothing) {
    auto registered = Registration::startable<DesignApplicationDouble>(state, CLSID_DesignApplication);
    EXPECT_EQ(publish(ZELShell::kModePublish), S_OK);
    EXPECT_EQ(ui->proposals, std::vector<std::u16string>{wpath("part.zel")});
    EXPECT_FALSE(state->log.called("Document.SaveCopy"));
    EXPECT_TRUE(state->log.called("Document.Close"));
    EXPECT_FALSE(Exists(path("part.zel")));
}

TEST_F(DesignRoute, ADocumentThatDoesNotOpenShowsMessage116AndQuits) {
    state->documentOpens = false;
    auto registered = Registration::startable<DesignApplicationDouble>(state, CLSID_DesignApplication);
    EXPECT_EQ(publish(ZELShell::kModePublish), E_FAIL);
    EXPECT_EQ(ui->messages, std::vector<std::u16string>{u"Cannot open"});
    EXPECT_TRUE(state->log.called("Application.Quit"));
}

TEST_F(DesignRoute, AFailedCloseIsReportedAfterAGoodSave) {
    state->log.failing = {"Document.Close"};
    auto registered = Registration::startable<DesignApplicationDouble>(state, CLSID_DesignApplication);
    EXPECT_EQ(publish(ZELShell::kModePublishAndMail), E_FAIL);
    EXPECT_EQ(outgoing, std::vector<std::u16string>{wpath("part.zel")});
    EXPECT_TRUE(state->log.called("Application.Quit"));
}

}  // namespace
