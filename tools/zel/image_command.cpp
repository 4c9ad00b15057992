// zel image ACTION [options] ARGS

#include "cli.h"
#include "image_command.h"
#include "subcommands.h"

#include <cstdio>
#include <cstring>

namespace {

// One row per action: the name typed, the line shown in the help, and the function to call.
struct Action {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
};

// Both the help and the dispatch in RunImage walk this table, so a new action needs only a row
// here.
const Action kActions[] = {
    {"info", "identify an image file and show its frames, size, colours and properties",
     zeltool::RunImageInfo},
    {"convert", "read an image file and write it upright in the format OUTPUT's extension names",
     zeltool::RunImageConvert},
};

// The caller picks the stream: standard output for requested help, standard error for wrong use.
void PrintUsage(std::FILE* to) {
    std::fputs("usage: zel image ACTION [options] ARGS\n\nactions:\n", to);
    for (const Action& a : kActions)
        std::fprintf(to, "  %-10s %s\n", a.name, a.summary);
    std::fputs("\nRun 'zel image ACTION --help' for the options of one.\n", to);
}

}  // namespace

int RunImage(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return zeltool::kExitUsage;
    }
    const char* name = argv[1];
    if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0) {
        PrintUsage(stdout);
        return zeltool::kExitSuccess;
    }
    // The arguments move up by one: {image, convert, a, b} with a count of 4 reaches the action as
    // {convert, a, b} with 3.
    for (const Action& a : kActions)
        if (std::strcmp(name, a.name) == 0)
            return a.run(argc - 1, argv + 1);
    std::fprintf(stderr, "zel image: unknown action '%s'\nTry 'zel image --help'.\n", name);
    return zeltool::kExitUsage;
}
