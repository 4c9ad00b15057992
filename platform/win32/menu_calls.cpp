// Menus handed to a context-menu handler: the file manager's are the
// system's own menus; a host of ours (the tests) may hand its menu object
// with a table of functions instead, whose address is no menu handle.

#include "zelplatform/context_menu.h"

#include "shell_handles.h"

namespace zelplatform {

bool menuIsUsable(HMENU menu) { return shell_handles::isMenu(menu) || (menu && menu->lpVtbl); }

BOOL menuInsertItem(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    if (shell_handles::isMenu(menu))
        return shell_handles::insertMenu(menu, position, flags, id, text);
    return menu->lpVtbl->InsertMenuW(menu, position, flags, id, text);
}

BOOL menuSetItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
    if (shell_handles::isMenu(menu))
        return shell_handles::setMenuItemBitmaps(menu, position, flags, unchecked, checked);
    return menu->lpVtbl->SetMenuItemBitmaps(menu, position, flags, unchecked, checked);
}

}  // namespace zelplatform
