#include "zelshell/shell_ext.h"

#include "zelshell/classify.h"
#include "zelshell/mail.h"
#include "zelshell/publish.h"
#include "zelshell/shell_resources.h"

#include <mutex>

namespace ZELShell {

namespace {

// The component's pieces are the process's (ShellServices outlive every
// object made with them), so the watchers may share them without owning.
template <class T>
std::shared_ptr<T> Borrowed(T* piece) {
    return std::shared_ptr<T>(piece, [](T*) {});
}

class ComponentMailer : public PackageMailer {
public:
    ComponentMailer(zelplatform::MailClient* client, std::shared_ptr<zelplatform::UserInterface> ui,
                    std::shared_ptr<const zelplatform::ResourceLibrary> resources)
        : client_(client), ui_(std::move(ui)), resources_(std::move(resources)) {}
    zelplatform::MailOutcome send(const std::vector<std::u16string>& packages) override {
        if (!client_)
            return zelplatform::MailOutcome::kNoClient;
        return SendPackagesByMail(packages, nullptr, *client_, *ui_, resources_.get());
    }

private:
    zelplatform::MailClient* client_;
    std::shared_ptr<zelplatform::UserInterface> ui_;
    std::shared_ptr<const zelplatform::ResourceLibrary> resources_;
};

std::mutex printingLock;
std::shared_ptr<zelplatform::PrinterSystem> printingPrinters;
std::shared_ptr<WriterSettings> printingWriter;

}  // namespace

void SetComponentPrinting(std::shared_ptr<zelplatform::PrinterSystem> printers, std::shared_ptr<WriterSettings> writer) {
    std::lock_guard<std::mutex> hold(printingLock);
    printingPrinters = std::move(printers);
    printingWriter = std::move(writer);
}

HRESULT CZELShellExt::RunPublishCommand(bool andMail) {
    PublishServices services = DesktopPublishServices(Borrowed(services_.ui));
    {
        std::lock_guard<std::mutex> hold(printingLock);
        if (printingPrinters)
            services.printers = printingPrinters;
        if (printingWriter)
            services.writer = printingWriter;
    }
    services.mailer = std::make_shared<ComponentMailer>(services_.mail, services.ui, services.resources);
    zelplatform::Registry* classes = services_.classes;
    services.classify = [classes](const std::u16string& path) { return int(ClassifyFile(path, *classes)); };
    // Both commands answer success whatever happened; their messages told the user.
    if (andMail)
        PublishAndMailCommand(selection_.files, outgoingPackages_, services);
    else
        PublishCommand(selection_.files, services);
    return S_OK;
}

}  // namespace ZELShell
