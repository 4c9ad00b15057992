/*
 * Passes global memory and menu calls to the system, casting plain pointers to its handle types.
 * The memory functions and isMenu deal with null themselves, while the two functions that change a
 * menu pass their arguments on as given.
 */
#include "shell_handles.h"

#include <windows.h>

namespace zelplatform {
namespace shell_handles {

// The result is a handle, and globalLock gives the address. A movable block of size 0 would be
// created discarded, so at least 1 byte is requested.
void* globalAlloc(std::size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1); }

void globalFree(void* memory) {
    if (memory)
        GlobalFree(static_cast<HGLOBAL>(memory));
}

void* globalLock(void* memory) { return memory ? GlobalLock(static_cast<HGLOBAL>(memory)) : nullptr; }

bool globalUnlock(void* memory) {
    if (!memory)
        return false;
    // Zero with no error: the last lock was undone.
    SetLastError(ERROR_SUCCESS);
    // The error was cleared beforehand, so a code left by an earlier call cannot pass for a
    // failure here.
    return GlobalUnlock(static_cast<HGLOBAL>(memory)) != 0 || GetLastError() == ERROR_SUCCESS;
}

std::size_t globalSize(void* memory) { return memory ? GlobalSize(static_cast<HGLOBAL>(memory)) : 0; }

bool isMenu(const void* menu) { return menu && IsMenu(static_cast<HMENU>(const_cast<void*>(menu))); }

int insertMenu(void* menu, unsigned position, unsigned flags, std::uintptr_t id, const char16_t* text) {
    // wchar_t has 16 bits on Windows, like char16_t, so the text needs no conversion.
    return InsertMenuW(static_cast<HMENU>(menu), position, flags, id, reinterpret_cast<const wchar_t*>(text));
}

int setMenuItemBitmaps(void* menu, unsigned position, unsigned flags, void* unchecked, void* checked) {
    return SetMenuItemBitmaps(static_cast<HMENU>(menu), position, flags, static_cast<HBITMAP>(unchecked),
                              static_cast<HBITMAP>(checked));
}

}  // namespace shell_handles
}  // namespace zelplatform
