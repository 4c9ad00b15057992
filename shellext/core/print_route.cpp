/*
 * Publishes a file by printing it to the package printer, which is made the default printer for
 * the duration. A job counts itself, takes the single turn (on a thread of its own if another job
 * holds it), switches the printer, tells the writer where to put the output, and starts the print.
 * A detached watcher then takes over the job. From that point the watcher restores the printer,
 * gives the turn back and ends the count; before it, the failing step and PublishByPrinting do so.
 */
#include "print_route.h"

#include "print_jobs.h"
#include "publish_support.h"
#include "zelplatform/com_apartment.h"
#include "zelplatform/uuid.h"
#include "zelshell/module_lock.h"
#include "zelshell/resource_ids.h"

#include <cstdio>
#include <thread>

namespace ZELShell {

namespace {

// Folds only A to Z; other letters must match exactly.
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

// A new GUID in its braced text form, 38 characters.
bool NewJobTag(std::u16string* tag) {
    zelplatform::Guid guid{};
    if (zelplatform::createUuid(&guid) == zelplatform::UuidResult::NoAddress)
        return false;
    // The 38 characters and the terminating zero take 39 of the 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(guid.data1),
                  unsigned(guid.data2), unsigned(guid.data3), guid.data4[0], guid.data4[1], guid.data4[2],
                  guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    *tag = Utf16(text);
    return tag->size() == 38;
}

std::u16string FileName(const std::u16string& path) {
    const std::size_t separator = path.find_last_of(u'/');
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

void ShowPrinterMissing(const PublishServices& services) {
    services.ui->showMessage(PublishText(services, kStringPrinterMissing));
}

// Steps up to handing the job to its watcher; on failure nothing stays
// switched and no job is tagged.
HRESULT StartPrintJob(const std::u16string& path, PublishMode mode, const PublishServices& services) {
    zelplatform::PrinterSystem& printers = *services.printers;
    // A name still remembered from an earlier job is put back first. Otherwise the package printer
    // itself could be remembered as the user's default.
    PreviousDefaultPrinter::restore(printers);
    services.writer->setValue(kWriterTagValue, u"");

    HRESULT hr = SelectPackagePrinter(services);
    if (FAILED(hr)) {
        ReportFailure(services, path, "no package printer");
        return hr;
    }
    // SelectPackagePrinter does not look at the outcome of its switch, so the default is read back
    // here before anything is printed to it.
    std::u16string current;
    if (!printers.defaultPrinter(&current) || !SameIgnoringCase(current, kPackagePrinterName)) {
        PreviousDefaultPrinter::restore(printers);
        ReportFailure(services, path, "the package printer could not be made the default printer");
        return E_FAIL;
    }

    PrintJob job;
    job.document = path;
    job.mode = int16_t(mode);
    job.services = services;
    std::u16string tag;
    if (!NewJobTag(&tag) || !MakeUniqueOutputName(path, u".zel", &job.output)) {
        PreviousDefaultPrinter::restore(printers);
        ReportFailure(services, path, tag.empty() ? "no job tag could be made" : "the output name would be too long");
        return E_FAIL;
    }
    if (mode == kModePublish) {
        std::u16string chosen;
        // The proposed unique name serves as the dialog's suggestion; in the mailing mode it is
        // used without asking.
        if (!services.ui->chooseSaveFile(PublishText(services, kStringPublishDialogTitle), job.output, &chosen)) {
            PreviousDefaultPrinter::restore(printers);
            ReportFailure(services, path, "cancelled");
            return E_FAIL;
        }
        job.output = chosen;
    }

    // The printer must not write at a stale path while the watcher waits
    // for another: both values are set, or nothing is printed.
    if (!services.writer->setValue(kWriterTagValue, tag) || !services.writer->setValue(kWriterPathValue, job.output)) {
        EndPrinterSwitch(services);
        ReportFailure(services, path, "the package printer's settings cannot be written");
        return E_FAIL;
    }

    // Both must be taken before printing. The watcher accepts only output written at or after this
    // time and, if the file already existed, in a state different from this one.
    job.start = zelplatform::fileClockNow();
    job.before = zelplatform::fileState(Utf8(job.output));
    if (!printers.printFile(Utf8(path), FileName(path))) {
        EndPrinterSwitch(services);
        ReportFailure(services, path, "the print command failed");
        return E_FAIL;
    }

    LockModule();  // the watcher holds the module while it runs
    try {
        // The job is moved into the thread, so the handler below uses only path and services.
        std::thread(WatchPrintedPackage, std::move(job)).detach();
    } catch (...) {
        // No watcher exists to give up the module lock, so it is given up here.
        UnlockModule();
        EndPrinterSwitch(services);
        ReportFailure(services, path, "the watcher could not be started");
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace

void EndPrinterSwitch(const PublishServices& services) {
    PreviousDefaultPrinter::restore(*services.printers);
    services.writer->setValue(kWriterTagValue, u"");
}

HRESULT SelectPackagePrinter(const PublishServices& services) {
    zelplatform::PrinterSystem& printers = *services.printers;
    std::u16string current;
    if (!printers.defaultPrinter(&current)) {
        ShowPrinterMissing(services);
        return E_FAIL;
    }
    std::u16string driver;
    if (!current.empty() && printers.driverName(current, &driver) && driver == kPackagePrinterName)
        return S_OK;
    // Remembered before the search, so that both failure exits below can restore it.
    PreviousDefaultPrinter::remember(current);
    std::vector<zelplatform::PrinterEntry> all;
    if (!printers.listPrinters(&all)) {
        PreviousDefaultPrinter::restore(printers);
        return E_FAIL;
    }
    for (const zelplatform::PrinterEntry& printer : all)
        if (printer.driver == kPackagePrinterDriver) {
            printers.setDefaultPrinter(kPackagePrinterName);
            return S_OK;
        }
    PreviousDefaultPrinter::restore(printers);
    ShowPrinterMissing(services);
    return E_FAIL;
}

// Success means the print was started or queued, not that a package exists. Failures inside a
// queued job reach the user only through its reports, since the command has already returned.
HRESULT PublishByPrinting(const std::u16string& path, PublishMode mode, const PublishServices& services) {
    if (!services.printers || !services.writer || !services.ui)
        return E_FAIL;
    // Counted before the turn is sought, so WaitForPrintJobs also waits for jobs still queued.
    PrintJobCount::begin();
    if (PrintTurn::tryTake()) {
        HRESULT hr = E_FAIL;
        try {
            hr = StartPrintJob(path, mode, services);
        } catch (...) {
            hr = E_FAIL;
        }
        // Only a failed start is undone here. After a success the watcher releases the turn and
        // ends the count, and doing it twice would let two jobs run together.
        if (FAILED(hr)) {
            PrintTurn::release();
            PrintJobCount::end();
        }
        return hr;
    }
    // Another job is pending: this one waits for its turn on its own
    // thread, so that the command returns at once.
    LockModule();
    try {
        // Everything is captured by value, because the caller's arguments may be gone before the
        // turn comes.
        std::thread([path, mode, services] {
            PrintTurn::take();
            // Entered on this thread and left again before the module lock is released.
            zelplatform::ComApartment apartment;  // printing goes through the shell
            HRESULT hr = E_FAIL;
            try {
                hr = StartPrintJob(path, mode, services);
            } catch (...) {
            }
            if (FAILED(hr)) {
                PrintTurn::release();
                PrintJobCount::end();
            }
            apartment.leave();
            UnlockModule();
        }).detach();
    } catch (...) {
        // The thread never ran, so no turn was taken; only the module lock and the count are
        // undone.
        UnlockModule();
        PrintJobCount::end();
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace ZELShell
