#pragma once

// The platform services the context menu and its commands use: the
// registry's HKEY_CLASSES_ROOT, the user interface, the mail client. Every
// new component object takes the process's current set; the first use
// makes the desktop's own (the user's registry store with the desktop's
// file types, dialogs, xdg-email). Tests and the tools put in their own.

#include "zelplatform/mail.h"
#include "zelplatform/process.h"
#include "zelplatform/registry.h"
#include "zelplatform/ui.h"

namespace ZELShell {

struct ShellServices {
    zelplatform::Registry* classes = nullptr;
    zelplatform::UserInterface* ui = nullptr;
    zelplatform::MailClient* mail = nullptr;
};

// The current set; pieces left null are filled with the desktop's.
ShellServices CurrentShellServices();
// Replaces the set for objects made from now on; the pieces must outlive
// them. Null pieces go back to the desktop's.
void SetShellServices(const ShellServices& services);

}  // namespace ZELShell
