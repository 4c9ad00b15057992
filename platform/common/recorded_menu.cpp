/*
 * Records menu calls in a list of items instead of showing a menu. The constructor gives the base
 * a table of two functions, which cast the handle back to RecordedMenu, so the handle must be one.
 * Both answer 0 unless the flags address items by position.
 */
#include "zelplatform/recorded_menu.h"

namespace zelplatform {

namespace {

BOOL insertItem(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    auto& items = static_cast<RecordedMenu*>(menu)->items;
    if (!(flags & MF_BYPOSITION))
        return 0;
    RecordedMenuItem item;
    item.separator = (flags & MF_SEPARATOR) != 0;
    item.id = id;
    if (!item.separator && text)
        item.text = text;
    // A position past the end appends, as menus do.
    const std::size_t at = position < items.size() ? position : items.size();
    items.insert(items.begin() + std::ptrdiff_t(at), item);
    return 1;
}

BOOL setBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP) {
    auto& items = static_cast<RecordedMenu*>(menu)->items;
    if (!(flags & MF_BYPOSITION) || position >= items.size())
        return 0;
    // Only the picture for the unchecked state is recorded.
    items[position].picture = unchecked;
    return 1;
}

const ZELMenuVtbl kTable = {insertItem, setBitmaps};

}  // namespace

RecordedMenu::RecordedMenu() : ZELMenu{&kTable} {}

}  // namespace zelplatform
