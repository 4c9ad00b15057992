#pragma once

// Global memory, file lists (CF_HDROP) and a data object that carries one,
// as the file manager hands a selection to a context-menu handler.

#include "zelplatform/context_menu.h"

#include <string>
#include <vector>

namespace zelplatform {

// A block of `size` zeroed bytes; null when it cannot be had.
HGLOBAL globalAlloc(std::size_t size);
void globalFree(HGLOBAL memory);
// The bytes, or null for a null handle; every lock is undone by one unlock.
void* globalLock(HGLOBAL memory);
bool globalUnlock(HGLOBAL memory);
std::size_t globalSize(HGLOBAL memory);
// Releases a medium as its owner said (see STGMEDIUM) and clears it.
void releaseStgMedium(STGMEDIUM* medium);

// A CF_HDROP block holding `paths` as UTF-16 names.
HGLOBAL makeFileList(const std::vector<std::u16string>& paths);

// The number of names in a locked CF_HDROP block of `size` bytes, and name
// `index` at its whole length. A block whose header or names run past its
// end holds no names (count 0, fetch false).
unsigned dragQueryFileCount(const void* block, std::size_t size);
bool dragQueryFile(const void* block, std::size_t size, unsigned index, std::u16string* path);

// True when `path` names an existing folder.
bool pathIsDirectory(const std::u16string& path);

// A data object that answers GetData for CF_HDROP in global memory with
// the given paths, and nothing else. Starts with one reference.
IDataObject* createFileListDataObject(const std::vector<std::u16string>& paths);

}  // namespace zelplatform
