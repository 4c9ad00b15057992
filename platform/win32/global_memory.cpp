// Global memory is the system's here: the file manager hands its file
// lists in blocks of its own, and releases the ones it is given.

#include "zelplatform/data_object.h"

#include "shell_handles.h"

namespace zelplatform {

HGLOBAL globalAlloc(std::size_t size) { return static_cast<HGLOBAL>(shell_handles::globalAlloc(size)); }
void globalFree(HGLOBAL memory) { shell_handles::globalFree(memory); }
void* globalLock(HGLOBAL memory) { return shell_handles::globalLock(memory); }
bool globalUnlock(HGLOBAL memory) { return shell_handles::globalUnlock(memory); }
std::size_t globalSize(HGLOBAL memory) { return shell_handles::globalSize(memory); }

}  // namespace zelplatform
