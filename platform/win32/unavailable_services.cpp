// Services the Windows build leaves out for now, answering as a system
// without them would: no other program is started (mail and print would
// need the system's mail interface and spooler behind these interfaces),
// so the menu's mail and print commands report that nothing could take
// the job. Dialogs are the user interface's own.

#include "zelplatform/mail.h"
#include "zelplatform/printers.h"
#include "zelplatform/process.h"
#include "zelplatform/ui.h"

namespace zelplatform {

namespace {

class NoProcessRunner : public ProcessRunner {
public:
    ProcessResult run(const ProcessRequest&) override {
        ProcessResult result;
        result.state = ProcessResult::State::kNotStarted;
        result.error = "other programs are not started in this build";
        return result;
    }
};

class NoMailClient : public MailClient {
public:
    MailResult send(const MailMessage&) override {
        MailResult result;
        result.outcome = MailOutcome::kNoClient;
        result.detail = "there is no mail client in this build";
        return result;
    }
};

class NoPrinterSystem : public PrinterSystem {
public:
    bool defaultPrinter(std::u16string*) override { return false; }
    bool setDefaultPrinter(const std::u16string&) override { return false; }
    bool driverName(const std::u16string&, std::u16string*) override { return false; }
    bool listPrinters(std::vector<PrinterEntry>* printers) override {
        if (printers)
            printers->clear();
        return false;
    }
    bool printFile(const std::string&, const std::u16string&) override { return false; }
};

}  // namespace

std::unique_ptr<ProcessRunner> createProcessRunner() { return std::make_unique<NoProcessRunner>(); }

bool programIsAvailable(const std::string&) { return false; }

std::unique_ptr<MailClient> createDesktopMailClient(ProcessRunner&, int) { return std::make_unique<NoMailClient>(); }

std::unique_ptr<PrinterSystem> createCupsPrinterSystem(CommandRunner) { return std::make_unique<NoPrinterSystem>(); }

std::unique_ptr<UserInterface> createDialogUserInterface() { return createDesktopUserInterface(); }

}  // namespace zelplatform
