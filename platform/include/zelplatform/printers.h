#pragma once

// The printers a document can be printed to, and this process's default
// printer: the one a print goes to. Printers are known by their display
// name (a queue's description where queues have short names of their own)
// and their driver name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelplatform {

struct PrinterEntry {
    std::u16string name;
    std::u16string driver;
};

class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;

    // The default printer's name; empty when there is none. False when it
    // cannot be read.
    virtual bool defaultPrinter(std::u16string* name) = 0;
    // Makes the printer of that name the default; empty clears it. False,
    // and the default unchanged, when no printer has that name.
    virtual bool setDefaultPrinter(const std::u16string& name) = 0;
    // False when the printer is unknown or its driver cannot be read.
    virtual bool driverName(const std::u16string& printer, std::u16string* driver) = 0;
    virtual bool listPrinters(std::vector<PrinterEntry>* printers) = 0;
    // Prints a file to the default printer under a job title; false when
    // the print could not be handed over.
    virtual bool printFile(const std::string& path, const std::u16string& title) = 0;
};

// Runs a program from an argument vector under LC_ALL=C (never through a
// shell) and answers its exit status, -1 when it could not run; with
// `output` it collects what the program writes on standard output.
using CommandRunner = std::function<int(const std::vector<std::string>& arguments, std::string* output)>;

// CUPS through its commands: "lpstat -e" lists the queues, "lpoptions -p"
// tells a queue's description (the printer's name) and make and model (its
// driver), "lpstat -d" the user's default, which starts as this process's
// own; "lp -d QUEUE -t TITLE -- FILE" prints. Changing the default changes
// only this process's, never the user's.
std::unique_ptr<PrinterSystem> createCupsPrinterSystem(CommandRunner run);

// The platform's printers: CUPS above through real programs (each given a
// minute), or the Windows spooler.
std::unique_ptr<PrinterSystem> createSystemPrinters();

}  // namespace zelplatform
