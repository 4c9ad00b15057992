#pragma once

// The printer route's pieces that its command half and its watcher share.

#include "zelplatform/file_state.h"
#include "zelshell/publish.h"

#include <cstdint>
#include <string>

namespace ZELShell {

// Belongs to its watcher thread.
struct PrintJob {
    std::u16string document;
    int16_t mode = 0;
    int64_t start = 0;                 // on the file clock, before the print began
    zelplatform::FileState before;     // the output as it was then
    std::u16string output;
    PublishServices services;
};

// The package printer as the default printer, remembering the user's.
HRESULT SelectPackagePrinter(const PublishServices& services);

// Waits for the package and hands it on; ends the job. Never throws.
void WatchPrintedPackage(PrintJob job);

// Done with the printer: the user's default back, no job tagged.
void EndPrinterSwitch(const PublishServices& services);

}  // namespace ZELShell
