// No spooler behind the printer interface yet: there is no printer, so
// the printer route reports that the package printer is missing.

#include "zelplatform/printers.h"

namespace zelplatform {

namespace {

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

std::unique_ptr<PrinterSystem> createCupsPrinterSystem(CommandRunner) { return std::make_unique<NoPrinterSystem>(); }

std::unique_ptr<PrinterSystem> createSystemPrinters() { return std::make_unique<NoPrinterSystem>(); }

}  // namespace zelplatform
