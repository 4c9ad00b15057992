#pragma once

// The class object of CZELShellExt: it creates the component and keeps the
// module loaded while a host holds a lock through it. One per process.

#include "zelplatform/com.h"

namespace ZELShell {

IClassFactory& ShellExtClassObject();

}  // namespace ZELShell
