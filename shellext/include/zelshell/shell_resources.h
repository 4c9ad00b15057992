#pragma once

#include "zelplatform/resource_library.h"

#include <memory>
#include <string>

namespace ZELShell {

// Where the shell extension's resource library lives: share/zel/ beside the
// directory of the binary that carries the extension (the build tree and an
// installed prefix have the same layout).
std::string ShellResourcesPath();

// Loads it. Null when it is missing or malformed, with the reason in
// `error`; the extension then works on without texts and pictures.
std::unique_ptr<zelplatform::ResourceLibrary> LoadShellResources(std::string* error = nullptr);

}  // namespace ZELShell
