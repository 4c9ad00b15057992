#include "zelshell/shell_services.h"

#include <memory>
#include <mutex>

namespace ZELShell {

namespace {

std::mutex mutex;
ShellServices chosen;

// Made once, on first use, and kept until the module or process ends.
struct DesktopServices {
    DesktopServices()
        : classes(zelplatform::createDesktopClassesRegistry(zelplatform::openUserRegistry())),
          ui(zelplatform::createDialogUserInterface()),
          mail(zelplatform::createSystemMailClient()) {}

    std::unique_ptr<zelplatform::Registry> classes;
    std::unique_ptr<zelplatform::UserInterface> ui;
    std::unique_ptr<zelplatform::MailClient> mail;
};

DesktopServices& desktop() {
    static DesktopServices services;
    return services;
}

}  // namespace

ShellServices CurrentShellServices() {
    std::lock_guard<std::mutex> guard(mutex);
    ShellServices s = chosen;
    if (!s.classes || !s.ui || !s.mail) {
        DesktopServices& d = desktop();
        if (!s.classes)
            s.classes = d.classes.get();
        if (!s.ui)
            s.ui = d.ui.get();
        if (!s.mail)
            s.mail = d.mail.get();
    }
    return s;
}

void SetShellServices(const ShellServices& services) {
    std::lock_guard<std::mutex> guard(mutex);
    chosen = services;
}

}  // namespace ZELShell
