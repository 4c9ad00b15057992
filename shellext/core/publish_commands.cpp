/*
 * Sends each selected file down the route its class calls for and, for the mailing command, mails
 * the collected packages as one message. Routes append finished packages to a shared outgoing
 * list, except printing, whose watcher delivers its package later. Packages made along the way are
 * removed or kept depending on how mailing ended, while selected ones are left alone.
 */
#include "zelshell/publish.h"

#include "publish_support.h"
#include "zelshell/classify.h"
#include "zelplatform/file_state.h"
#include "zelplatform/files.h"

namespace ZELShell {

namespace {

int classOf(const std::u16string& path, const PublishServices& services) {
    // Without a classifier every file counts as not publishable.
    return services.classify ? services.classify(path) : kNotPublishable;
}

}  // namespace

HRESULT PublishFile(const std::u16string& path, PublishMode mode, std::vector<std::u16string>& outgoing,
                    const PublishServices& services) {
    switch (classOf(path, services)) {
    case kPackage:
        outgoing.push_back(path);
        return S_OK;
    case kPrintable:
        return PublishByPrinting(path, mode, services);
    case kDrawing:
        return PublishDrawing(path, mode, outgoing, services);
    case kDesignDocument:
        return PublishDesignDocument(path, mode, outgoing, services);
    default:
        // Other files are passed over as a success, so a mixed selection carries on.
        return S_OK;
    }
}

HRESULT PublishCommand(const std::vector<std::u16string>& files, const PublishServices& services) {
    // Selected packages land here and go no further, as there is nothing to publish.
    std::vector<std::u16string> unused;
    for (const std::u16string& file : files) {
        const HRESULT hr = PublishFile(file, kModePublish, unused, services);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT PublishAndMailCommand(const std::vector<std::u16string>& files, std::vector<std::u16string>& outgoing,
                              const PublishServices& services) {
    outgoing.clear();
    // Packages a route made, as opposed to selected packages mailed as they are.
    std::vector<bool> made;
    HRESULT result = S_OK;
    for (const std::u16string& file : files) {
        const bool selectedPackage = classOf(file, services) == kPackage;
        const HRESULT hr = PublishFile(file, kModePublishAndMail, outgoing, services);
        // Resizing flags only the entries this file added: if a drawing takes the list from 1 to
        // 3, entries 1 and 2 become true and entry 0 keeps its flag.
        made.resize(outgoing.size(), !selectedPackage);
        if (FAILED(hr)) {
            result = hr;
            break;
        }
    }
    // What the other routes made goes out even when a printable file came
    // first: its watcher mails its own package.
    if (outgoing.empty() || FAILED(result))
        return result;
    const zelplatform::MailOutcome mailed = services.mailer ? services.mailer->send(outgoing) : zelplatform::MailOutcome::kNoClient;
    for (std::size_t i = 0; i < outgoing.size(); ++i) {
        if (!made[i])
            continue;
        // A client that may still read the file, or none at all, keeps it.
        if (mailed == zelplatform::MailOutcome::kFinished || mailed == zelplatform::MailOutcome::kCancelled)
            zelplatform::removeFile(Utf8(outgoing[i]));
        else
            ReportKept(services, outgoing[i]);
    }
    if (mailed == zelplatform::MailOutcome::kNoClient || mailed == zelplatform::MailOutcome::kFailed) {
        // The failure is reported for every file in the message, including packages the user
        // selected.
        for (const std::u16string& file : outgoing)
            ReportFailure(services, file, mailed == zelplatform::MailOutcome::kNoClient ? "no mail client" : "mailing failed");
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace ZELShell
