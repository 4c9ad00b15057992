#pragma once

// A menu that keeps what a context-menu handler inserts into it, in
// position order, for a host that shows or prints the entries itself (the
// command-line tool, tests).

#include "zelplatform/context_menu.h"

#include <string>
#include <vector>

namespace zelplatform {

struct RecordedMenuItem {
    bool separator = false;
    UINT_PTR id = 0;
    std::u16string text;
    HBITMAP picture = nullptr;  // the handler's, valid while it lives
};

class RecordedMenu : public ZELMenu {
public:
    RecordedMenu();
    HMENU handle() { return this; }
    std::vector<RecordedMenuItem> items;
};

}  // namespace zelplatform
