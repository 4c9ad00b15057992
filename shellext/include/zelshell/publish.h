#pragma once

// Publishing documents as ZEL packages: the Publish and Publish and mail
// commands, the dispatch by file class, output names, the printer route
// (the package printer writes the package, a watcher thread waits for it)
// and the authoring routes (the CAD and 3D design applications write it).

#include "zelplatform/com.h"
#include "zelplatform/mail.h"
#include "zelplatform/printers.h"
#include "zelplatform/resource_library.h"
#include "zelplatform/ui.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZELShell {

// 0: ask for the output and open the result. -1: name the output without
// asking, and mail it.
enum PublishMode : int16_t {
    kModePublish = 0,
    kModePublishAndMail = -1,
};

// Paths are at most this many characters, the terminator included.
constexpr std::size_t kMaxPublishPath = 260;

// The path with its extension replaced by `extension` ("plan.txt" gives
// "plan.zel"), or "plan_1.zel", "plan_2.zel"... for the first name that no
// file, folder or link (even a dangling one) takes. False when the name
// would not fit kMaxPublishPath.
bool MakeUniqueOutputName(const std::u16string& path, const std::u16string& extension, std::u16string* output);

class PackageMailer {
public:
    virtual ~PackageMailer() = default;
    // Hands the packages to the mail client, without a subject.
    virtual zelplatform::MailOutcome send(const std::vector<std::u16string>& packages) = 0;
};

// The package printer's settings: where it writes the next job
// ("PublishPathName") and the pending job's tag ("PublishAndEmail").
class WriterSettings {
public:
    virtual ~WriterSettings() = default;
    virtual bool setValue(const std::u16string& name, const std::u16string& text) = 0;
};

// Told what publishing made and what failed; calls may come from a
// printer-route watcher thread.
class PublishObserver {
public:
    virtual ~PublishObserver() = default;
    virtual void packageMade(const std::u16string& document, const std::u16string& package) = 0;
    virtual void publishFailed(const std::u16string& document, const std::string& reason) = 0;
    // A mailed package that stays because the mail client may still read it.
    virtual void packageKept(const std::u16string& package) = 0;
};

// Everything publishing calls outside itself. The printer route's watcher
// keeps its own copy, so every part must outlive the command.
struct PublishServices {
    std::shared_ptr<zelplatform::UserInterface> ui;
    std::shared_ptr<const zelplatform::ResourceLibrary> resources;
    std::shared_ptr<zelplatform::PrinterSystem> printers;
    std::shared_ptr<WriterSettings> writer;
    std::shared_ptr<PackageMailer> mailer;
    std::shared_ptr<PublishObserver> observer;  // may be null
    // The file class of a path: 1 not publishable, 2 printable, 3 package,
    // 4 CAD drawing, 5 3D design document.
    std::function<int(const std::u16string& path)> classify;
    // Brings an application window to the front; may be empty.
    std::function<void(std::intptr_t window)> bringWindowToTop;
    // The printer route polls the output this often, and gives up after
    // the limit: the printer restored, the tag cleared, nothing opened.
    std::chrono::milliseconds pollInterval{1000};
    std::chrono::milliseconds watchLimit{std::chrono::minutes(5)};
};

// One publishing step by the file's class. A package is appended to
// `outgoing` as it is; printable files, drawings and design documents go
// through their routes. Not publishable: nothing, S_OK.
HRESULT PublishFile(const std::u16string& path, PublishMode mode, std::vector<std::u16string>& outgoing,
                    const PublishServices& services);

// The Publish command: each file in mode 0, stopping at the first failure,
// which it answers.
HRESULT PublishCommand(const std::vector<std::u16string>& files, const PublishServices& services);

// The Publish and mail command: each file in mode -1 into `outgoing`
// (emptied first), stopping at the first failure; then the outgoing list,
// when not empty, is mailed, and the packages a route made are deleted
// once the mail client has finished with them (sent or discarded).
// Printer-route packages are mailed by their watchers.
HRESULT PublishAndMailCommand(const std::vector<std::u16string>& files, std::vector<std::u16string>& outgoing,
                              const PublishServices& services);

// The printer route. One job runs at a time: a job started while another
// is pending waits on a thread of its own and this answers S_OK at once.
HRESULT PublishByPrinting(const std::u16string& path, PublishMode mode, const PublishServices& services);

// Waits until no printer-route job is pending or waiting.
void WaitForPrintJobs();

// The authoring routes.
HRESULT PublishDrawing(const std::u16string& path, PublishMode mode, std::vector<std::u16string>& outgoing,
                       const PublishServices& services);
HRESULT PublishDesignDocument(const std::u16string& path, PublishMode mode, std::vector<std::u16string>& outgoing,
                              const PublishServices& services);

// The services of this desktop around `ui`: CUPS's printers, the
// package printer's key in the registry store, the mail hand-off, file
// classes from the registry store and shared-mime-info. Windows to the
// top are not brought on this platform.
PublishServices DesktopPublishServices(std::shared_ptr<zelplatform::UserInterface> ui);

// The printers and package printer settings the component's commands use
// in place of the desktop's (tests put doubles here); null goes back to
// the desktop's.
void SetComponentPrinting(std::shared_ptr<zelplatform::PrinterSystem> printers,
                          std::shared_ptr<WriterSettings> writer);

// The package printer's names.
inline constexpr char16_t kPackagePrinterName[] = u"Kestrane ZEL Writer for 2D";
inline constexpr char16_t kPackagePrinterDriver[] = u"Kestrane ZEL Writer for 2D Virtual Printer Driver";
inline constexpr char16_t kWriterPathValue[] = u"PublishPathName";
inline constexpr char16_t kWriterTagValue[] = u"PublishAndEmail";

}  // namespace ZELShell
