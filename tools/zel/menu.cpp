// zel menu [--json] FILE...: what the context menu offers for a selection,
// asked through the component's own interfaces as a file manager asks.

#include "cli.h"
#include "image_describe.h"
#include "subcommands.h"
#include "wide_text.h"

#include "zelplatform/data_object.h"
#include "zelplatform/recorded_menu.h"
#include "zelshell/classify.h"
#include "zelshell/shell_ext.h"
#include "zelshell/shell_services.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zeltool;

// Drives the context menu component the way a file manager does and prints what it would add for
// the given files. RunMenu creates the component, gives it the selection as a data object through
// IShellExtInit, and then lets IContextMenu fill a RecordedMenu, whose items are printed as text
// or JSON. The order matters: Initialize supplies the files that the menu is built for, and the
// help texts are asked for afterwards by command offset. Held releases the interface pointers on
// every return path.
constexpr const char* kName = "menu";

const char kHelp[] =
    "usage: zel menu [--json] FILE...\n"
    "\n"
    "Shows what the context menu offers for the selection FILE..., in\n"
    "order: each entry's position, command offset, text, help text and\n"
    "picture, and each file's class (1 not publishable, 2 printable,\n"
    "3 package, 4 drawing, 5 design document). File types come from the\n"
    "registry store and shared-mime-info; a type is printable when CUPS\n"
    "converts it.\n"
    "\n"
    "options:\n"
    "  --json       print one JSON document\n"
    "  -h, --help   show this help\n";

// Owns one reference to a COM-style object and releases it on destruction; a null pointer is
// allowed. The pointer is public so that its address can serve as an output argument. Do not copy
// a Held: both copies would release the same reference.
template <class I>
struct Held {
    I* p = nullptr;
    ~Held() {
        if (p)
            p->Release();
    }
};

// Asks the component for an entry's help text. The wide variant passes its buffer through a char
// pointer, hence the cast, and the size counts characters, not bytes. Any result other than S_OK
// gives an empty string, and the zeroed buffer reads as empty if nothing is written.
std::u16string HelpText(IContextMenu* menu, UINT offset) {
    char16_t buffer[1024] = {};
    if (menu->GetCommandString(offset, GCS_HELPTEXTW, nullptr, reinterpret_cast<char*>(buffer), 1024) != S_OK)
        return std::u16string();
    return buffer;
}

}  // namespace

int RunMenu(int argc, char** argv) {
    std::vector<std::string> files;
    bool json = false;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsDone || arg.empty() || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "--json") {
            json = true;
        } else {
            return ReportUsageError(kName, "unknown option '" + arg + "'");
        }
    }
    if (files.empty())
        return ReportUsageError(kName, "expected at least one FILE");

    // The paths stay in the order of the arguments, and the JSON file list follows that order.
    std::vector<std::u16string> paths;
    for (const std::string& f : files)
        paths.push_back(Wide(AbsolutePath(f)));

    Held<IContextMenu> menu;
    Held<IShellExtInit> init;
    // The second call runs only if the first succeeded, so menu.p is set when it is used. Both
    // pointers are separate references, each with its own Held to release it.
    if (ZELShell::CZELShellExt::Create(nullptr, IID_IContextMenu, reinterpret_cast<void**>(&menu.p)) != S_OK ||
        menu.p->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init.p)) != S_OK) {
        ReportFileError(files[0], "the component cannot be created");
        return kExitFailure;
    }
    Held<IDataObject> data;
    data.p = zelplatform::createFileListDataObject(paths);
    const HRESULT initialized = init.p->Initialize(nullptr, data.p, nullptr);
    zelplatform::RecordedMenu recorded;
    // Stays 0 when Initialize fails, because the menu is then not queried and no items are
    // recorded.
    HRESULT result = 0;
    // Entries go in from position 0 with command ids from 0 to 99. As the first id is 0, an item's
    // id equals its command offset: id 3 is offset 3 and can go straight to HelpText. With another
    // first id, it would have to be subtracted there and in the output.
    if (SUCCEEDED(initialized))
        result = menu.p->QueryContextMenu(recorded.handle(), 0, 0, 99, 0);

    zelplatform::Registry& classes = *ZELShell::CurrentShellServices().classes;
    if (json) {
        // The document is assembled in one string and written at the end. It carries both result
        // codes, so a failed Initialize is still described in the output.
        std::string out = "{\"initialize\": " + std::to_string(initialized) + ", \"result\": " +
                          std::to_string(result) + ", \"files\": [";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            out += i ? ", " : "";
            out += "{\"path\": " + JsonString(Narrow(paths[i])) +
                   ", \"folder\": " + (zelplatform::pathIsDirectory(paths[i]) ? "true" : "false") +
                   ", \"class\": " + std::to_string(ZELShell::ClassifyFile(paths[i], classes)) + "}";
        }
        out += "], \"items\": [";
        for (std::size_t i = 0; i < recorded.items.size(); ++i) {
            const auto& item = recorded.items[i];
            out += i ? ", " : "";
            // The position counts separators as well: with an entry, a separator and an entry, the
            // last one has position 2, whatever its offset is.
            out += "{\"position\": " + std::to_string(i);
            // A separator has no command, so its object closes here without offset, text, help or
            // picture.
            if (item.separator) {
                out += ", \"separator\": true}";
                continue;
            }
            out += ", \"offset\": " + std::to_string(item.id) + ", \"text\": " + JsonString(Narrow(item.text)) +
                   ", \"help\": " + JsonString(Narrow(HelpText(menu.p, UINT(item.id)))) + ", \"picture\": ";
            // Only the size of the picture is reported, and an entry without one gets null, so the
            // key is present for each command.
            if (item.picture) {
                const auto format = zelplatform::getBitmapFormat(*zelplatform::bitmapOfHandle(item.picture));
                out += "{\"width\": " + std::to_string(format.width) +
                       ", \"height\": " + std::to_string(format.height) + "}";
            } else {
                out += "null";
            }
            out += "}";
        }
        out += "]}\n";
        std::fputs(out.c_str(), stdout);
    } else {
        // Text output has no place for the result code, so the failure becomes an error message
        // and nothing is listed.
        if (FAILED(initialized)) {
            ReportFileError(files[0], "the selection holds no file list");
            return kExitFailure;
        }
        if (recorded.items.empty())
            std::puts("(nothing offered)");
        for (std::size_t i = 0; i < recorded.items.size(); ++i) {
            const auto& item = recorded.items[i];
            if (item.separator) {
                std::printf("%zu  ----\n", i);
                continue;
            }
            // The help text goes on an indented second line, which stays blank apart from the
            // indent when the component gives none.
            std::printf("%zu  %u  %s%s\n     %s\n", i, unsigned(item.id), Narrow(item.text).c_str(),
                        item.picture ? "  [picture]" : "", Narrow(HelpText(menu.p, UINT(item.id))).c_str());
        }
    }
    // Matters for JSON, where a failed Initialize still prints the document but must exit with
    // failure. An empty menu after a successful Initialize counts as success.
    return SUCCEEDED(initialized) ? kExitSuccess : kExitFailure;
}
