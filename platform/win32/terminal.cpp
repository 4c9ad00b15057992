/*
 * Only a console handle has a console mode, so output redirected to a file or pipe gives false.
 */
#include "zelplatform/terminal.h"

#include <windows.h>

namespace zelplatform {

bool standardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace zelplatform
