#pragma once

// Process-wide state of the printer route: the previous default printer
// (under one lock), the turn that lets one print job run at a time, and
// the count of jobs not yet ended.

#include "zelplatform/printers.h"

#include <optional>
#include <string>

namespace ZELShell {

// The user's default printer while the package printer stands in for it.
class PreviousDefaultPrinter {
public:
    static void remember(const std::u16string& name);
    // Makes the remembered printer the default again and forgets it.
    static void restore(zelplatform::PrinterSystem& printers);
    static std::optional<std::u16string> remembered();
};

// The printer route's turn: taken by a job from its first step until its
// watcher ends, released from whichever thread ends it.
class PrintTurn {
public:
    static bool tryTake();
    static void take();  // waits for the pending job to end
    static void release();
};

// Jobs counted from their start until their watcher (or their failure)
// ends them.
class PrintJobCount {
public:
    static void begin();
    static void end();
    static void waitForNone();
};

}  // namespace ZELShell
