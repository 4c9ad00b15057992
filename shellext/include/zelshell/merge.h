#pragma once

// The component's merge: the package toolkit's merge with messages and the
// save dialog.

#include "zel/package/merge_packages.h"
#include "zelplatform/resource_library.h"
#include "zelplatform/ui.h"

namespace ZELShell {

// The merge as the component runs it: failures are shown as messages 120
// and 115 (with the library's message after a blank line).
HRESULT MergePackages(const std::vector<ZELCore::ZELString>& inputs,
                          const ZELCore::ZELString& output, zelplatform::UserInterface& ui,
                          const zelplatform::ResourceLibrary* resources);

// The Merge command: proposes "merge.zel" (or "merge_1.zel" and so on) in
// the folder of the first selected package, asks for the output with the
// save dialog, merges, and opens the result. A cancelled dialog answers
// success and does nothing.
HRESULT RunMergeCommand(const std::vector<ZELCore::ZELString>& selected,
                            zelplatform::UserInterface& ui,
                            const zelplatform::ResourceLibrary* resources);

}  // namespace ZELShell
