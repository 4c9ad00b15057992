#include "zelplatform/context_menu.h"

namespace zelplatform {

// Menus are host-made objects with a table of functions.
bool menuIsUsable(HMENU menu) { return menu && menu->lpVtbl; }

BOOL menuInsertItem(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    return menu->lpVtbl->InsertMenuW(menu, position, flags, id, text);
}

BOOL menuSetItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
    return menu->lpVtbl->SetMenuItemBitmaps(menu, position, flags, unchecked, checked);
}

}  // namespace zelplatform
