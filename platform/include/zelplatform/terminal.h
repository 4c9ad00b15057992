#pragma once
// Whether the process talks to a person: progress is drawn only on a
// terminal.

namespace zelplatform {

bool standardErrorIsTerminal();

}  // namespace zelplatform
