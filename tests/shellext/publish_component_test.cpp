// Publishing as the context menu runs it: offsets 50 and 51 through the
// component's interfaces, on the process's shell services.

#include <gtest/gtest.h>

#include "../../platform/doubles/authoring_doubles.h"
#include "../../platform/doubles/mail_double.h"
#include "../../platform/doubles/printers_double.h"
#include "../../platform/doubles/registry_double.h"
#include "support/publish_fixture.h"
#include "zelplatform/data_object.h"
#include "zelshell/shell_ext.h"
#include "zelshell/shell_services.h"
#include "zelplatform/registry.h"
#include "shellext/zel_shell_ext.h"

namespace {

using namespace shelltest;

class PublishComponent : public ::testing::Test, public PublishFixture {
protected:
    void SetUp() override {
        registry.setDefault(zelplatform::RegistryRoot::kClassesRoot, u".txt", u"txtfile");
        registry.setDefault(zelplatform::RegistryRoot::kClassesRoot, u"txtfile\\shell\\print", u"");
        ZELShell::SetShellServices(ZELShell::ShellServices{&registry, ui.get(), &mail});
        printers = std::make_shared<zelplatform::PrinterSystemDouble>();
        printers->printers = {{u"Office", u"Laser"}, {ZELShell::kPackagePrinterName, ZELShell::kPackagePrinterDriver}};
        printers->current = u"Office";
        printers->onPrint = [this](const std::string& document) {
            const std::string stem = document.substr(0, document.size() - 4);
            WriteZipfilePackage(Narrow(writer->value(ZELShell::kWriterPathValue)), stem.substr(stem.rfind('/') + 1));
            return true;
        };
        ZELShell::SetComponentPrinting(printers, writer);
        void* out = nullptr;
        ASSERT_EQ(ZELShell::CZELShellExt::Create(nullptr, IID_IContextMenu, &out), S_OK);
        menu = static_cast<IContextMenu*>(out);
        menu->QueryInterface(IID_IShellExtInit, &out);
        init = static_cast<IShellExtInit*>(out);
    }
    void TearDown() override {
        ZELShell::WaitForPrintJobs();
        init->Release();
        menu->Release();
        ZELShell::SetComponentPrinting(nullptr, nullptr);
        ZELShell::SetShellServices(ZELShell::ShellServices{});
    }
    void select(const std::vector<std::string>& names) {
        std::vector<std::u16string> paths;
        for (const std::string& n : names) {
            WriteFile(path(n), "x");
            paths.push_back(wpath(n));
        }
        IDataObject* data = zelplatform::createFileListDataObject(paths);
        ASSERT_EQ(init->Initialize(nullptr, data, nullptr), S_OK);
        data->Release();
    }
    HRESULT invoke(UINT offset) {
        CMINVOKECOMMANDINFO info{};
        info.cbSize = sizeof info;
        info.lpVerb = reinterpret_cast<const char*>(std::uintptr_t(offset));
        return menu->InvokeCommand(&info);
    }

    zelplatform::RegistryDouble registry;
    zelplatform::RecordingMailClient mail;
    std::shared_ptr<zelplatform::PrinterSystemDouble> printers;
    IContextMenu* menu = nullptr;
    IShellExtInit* init = nullptr;
};

TEST_F(PublishComponent, PublishAndMailOnTwoPrintableFilesMailsEachUnderItsOwnName) {
    select({"a.txt", "b.txt"});
    EXPECT_EQ(invoke(51), S_OK);
    ZELShell::WaitForPrintJobs();
    ASSERT_EQ(mail.sent.size(), 2u);
    EXPECT_EQ(mail.sent[0].attachments, std::vector<std::u16string>{wpath("a.zel")});
    EXPECT_EQ(mail.sent[1].attachments, std::vector<std::u16string>{wpath("b.zel")});
    EXPECT_EQ(mail.sent[1].subject, u"b.zel");
    // The client finished with them.
    EXPECT_FALSE(Exists(path("a.zel")));
    EXPECT_FALSE(Exists(path("b.zel")));
    EXPECT_EQ(printers->now(), u"Office");
}

TEST_F(PublishComponent, PublishOnADrawingGoesThroughTheCadApplication) {
    auto state = std::make_shared<zelplatform::CadApplicationDouble::State>();
    WriteZipfilePackage(path("model.pkg"), "Model");
    state->layouts.push_back(zelplatform::CadLayoutSetup{u"Model", true, path("model.pkg")});
    auto* factory = new zelplatform::doubles::Factory<zelplatform::CadApplicationDouble>(state);
    factory->AddRef();
    DWORD token = 0;
    zelplatform::CoRegisterClassObject(CLSID_CadApplication, factory, CLSCTX_ALL, 0, &token);
    factory->Release();

    select({"plan.krd"});
    ui->saveAnswer = wpath("out.zel");
    EXPECT_EQ(invoke(50), S_OK);
    zelplatform::CoRevokeClassObject(token);
    EXPECT_EQ(ui->opened, std::vector<std::u16string>{wpath("out.zel")});
    EXPECT_EQ(SectionTitles(path("out.zel")), std::vector<std::string>{"Model"});
    EXPECT_TRUE(state->log.called("Application.Quit"));
}

}  // namespace

namespace {

TEST(ClassStore, CreatesInstancesOfTheServerItNames) {
    PublishFixture scratch;
    const std::string store = scratch.path("registry.reg");
    const std::string module = std::string(ZEL_BUILD_DIR) + "/lib/ZELShellExtension.so";
    auto registry = zelplatform::openRegistryStore(store);
    {
        std::unique_ptr<zelplatform::RegistryKey> key;
        ASSERT_EQ(registry->createKey(zelplatform::RegistryRoot::kClassesRoot,
                                      u"CLSID\\" + zelplatform::guidToString(CLSID_ZELShellExt) + u"\\InprocServer32",
                                      zelplatform::kRegistryWrite, &key),
                  zelplatform::RegistryStatus::kOk);
        ASSERT_EQ(key->setString(u"", Wide(module)), zelplatform::RegistryStatus::kOk);
    }
    void* object = nullptr;
    ASSERT_EQ(zelplatform::CreateFromClassStore(*registry, CLSID_ZELShellExt, IID_IContextMenu, &object), S_OK);
    static_cast<IUnknown*>(object)->Release();
    EXPECT_EQ(zelplatform::CreateFromClassStore(*registry, CLSID_CadApplication, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

}  // namespace
