/*
 * Tells whether standard error is attached to a terminal.
 */
#include "zelplatform/terminal.h"

#include <unistd.h>

namespace zelplatform {

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace zelplatform
