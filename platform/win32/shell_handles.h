#pragma once

// The system's menus and global memory with plain types, for the backend
// files that implement our context-menu and data-object headers, which
// cannot include the system's headers beside ours.

#include <cstddef>
#include <cstdint>

namespace zelplatform {
namespace shell_handles {

void* globalAlloc(std::size_t size);
void globalFree(void* memory);
void* globalLock(void* memory);
bool globalUnlock(void* memory);
std::size_t globalSize(void* memory);

bool isMenu(const void* menu);
int insertMenu(void* menu, unsigned position, unsigned flags, std::uintptr_t id, const char16_t* text);
int setMenuItemBitmaps(void* menu, unsigned position, unsigned flags, void* unchecked, void* checked);

}  // namespace shell_handles
}  // namespace zelplatform
