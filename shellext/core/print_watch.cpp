#include "print_route.h"

#include "print_jobs.h"
#include "publish_support.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zelplatform/com_apartment.h"
#include "zelplatform/files.h"
#include "zelshell/module_lock.h"

#include <thread>

namespace ZELShell {

namespace {

bool OpensAsPackage(const std::u16string& path) {
    try {
        ZELToolkit::ZELPackageReader reader(ZELCore::ZELFile(ZELCore::ZELString(path.c_str())), ZELCore::ZELString());
        return reader.getManifest() != nullptr;
    } catch (...) {
        return false;
    }
}

// Written by this job: newer than its start (or changed from what was
// there, when the user chose an existing file) and not empty.
bool WrittenByJob(const PrintJob& job, const zelplatform::FileState& now) {
    return now.exists && now.regular && now.size != 0 && now.writeTime >= job.start &&
           (!job.before.exists || now != job.before);
}

void HandOn(const PrintJob& job) {
    const PublishServices& services = job.services;
    if (job.mode != kModePublishAndMail) {
        services.ui->openWithRegisteredProgram(job.output);
        ReportMade(services, job.document, job.output);
        return;
    }
    const zelplatform::MailOutcome mailed = services.mailer ? services.mailer->send({job.output}) : zelplatform::MailOutcome::kNoClient;
    ReportMade(services, job.document, job.output);
    if (mailed == zelplatform::MailOutcome::kFinished || mailed == zelplatform::MailOutcome::kCancelled) {
        zelplatform::removeFile(Utf8(job.output));
        return;
    }
    ReportKept(services, job.output);
    if (mailed == zelplatform::MailOutcome::kNoClient || mailed == zelplatform::MailOutcome::kFailed)
        ReportFailure(services, job.document, mailed == zelplatform::MailOutcome::kNoClient ? "no mail client" : "mailing failed");
}

}  // namespace

void WatchPrintedPackage(PrintJob job) {
    // Opening the package and mailing it go through the shell and the mail
    // client, which need this thread in an apartment of its own.
    zelplatform::ComApartment apartment;
    try {
        const auto deadline = std::chrono::steady_clock::now() + job.services.watchLimit;
        const std::string output = Utf8(job.output);
        zelplatform::FileState previous;
        bool done = false;
        // The printer may still be writing: the package is complete only
        // when it stayed the same between two polls and opens as a package.
        while (!done) {
            std::this_thread::sleep_for(job.services.pollInterval);
            const zelplatform::FileState now = zelplatform::fileState(output);
            done = WrittenByJob(job, now) && now == previous && OpensAsPackage(job.output);
            previous = now;
            if (!done && std::chrono::steady_clock::now() >= deadline)
                break;
        }
        EndPrinterSwitch(job.services);
        if (done)
            HandOn(job);
        else
            ReportFailure(job.services, job.document, "the package printer wrote no complete package in time");
    } catch (...) {
        try {
            EndPrinterSwitch(job.services);
            ReportFailure(job.services, job.document, "watching the print failed");
        } catch (...) {
        }
    }
    // The job's services go before the module may be unloaded.
    job.services = PublishServices();
    apartment.leave();
    PrintTurn::release();
    PrintJobCount::end();
    UnlockModule();
}

}  // namespace ZELShell
