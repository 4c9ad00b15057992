#include "zelshell/publish.h"

#include "zelplatform/mail.h"
#include "zelplatform/registry.h"
#include "zelshell/classify.h"
#include "zelshell/mail.h"
#include "zelshell/shell_resources.h"

namespace ZELShell {

namespace {

constexpr char16_t kWriterKey[] = u"Software\\Kestrane\\ZELWriter\\3";

// The package printer's key in the registry store, opened only to set values.
class StoreWriterSettings : public WriterSettings {
public:
    explicit StoreWriterSettings(std::unique_ptr<zelplatform::Registry> store) : store_(std::move(store)) {}
    bool setValue(const std::u16string& name, const std::u16string& text) override {
        if (!store_)
            return false;
        std::unique_ptr<zelplatform::RegistryKey> key;
        if (store_->createKey(zelplatform::RegistryRoot::kLocalMachine, kWriterKey, zelplatform::kRegistryWrite,
                              &key) != zelplatform::RegistryStatus::kOk ||
            !key)
            return false;
        return key->setString(name, text) == zelplatform::RegistryStatus::kOk;
    }

private:
    std::unique_ptr<zelplatform::Registry> store_;
};

class DesktopMailer : public PackageMailer {
public:
    DesktopMailer(std::shared_ptr<zelplatform::UserInterface> ui,
                  std::shared_ptr<const zelplatform::ResourceLibrary> resources)
        : client_(zelplatform::createSystemMailClient()), ui_(std::move(ui)), resources_(std::move(resources)) {}
    zelplatform::MailOutcome send(const std::vector<std::u16string>& packages) override {
        return SendPackagesByMail(packages, nullptr, *client_, *ui_, resources_.get());
    }

private:
    std::unique_ptr<zelplatform::MailClient> client_;
    std::shared_ptr<zelplatform::UserInterface> ui_;
    std::shared_ptr<const zelplatform::ResourceLibrary> resources_;
};

// The printers, and with them the default printer that the printer route
// switches, are the process's: every command sees the same.
std::shared_ptr<zelplatform::PrinterSystem> ProcessPrinters() {
    static const std::shared_ptr<zelplatform::PrinterSystem> printers(zelplatform::createSystemPrinters());
    return printers;
}

}  // namespace

PublishServices DesktopPublishServices(std::shared_ptr<zelplatform::UserInterface> ui) {
    PublishServices services;
    services.ui = ui;
    std::shared_ptr<const zelplatform::ResourceLibrary> resources(LoadShellResources());
    services.resources = resources;

    services.printers = ProcessPrinters();
    services.writer = std::make_shared<StoreWriterSettings>(zelplatform::openUserRegistry());
    services.mailer = std::make_shared<DesktopMailer>(ui, resources);

    std::unique_ptr<zelplatform::Registry> store = zelplatform::openUserRegistry();
    std::shared_ptr<zelplatform::Registry> classes(
        store ? zelplatform::createDesktopClassesRegistry(std::move(store)) : zelplatform::createMemoryRegistry());
    services.classify = [classes](const std::u16string& path) { return int(ClassifyFile(path, *classes)); };
    return services;
}

}  // namespace ZELShell
