/*
 * Serves desktop requests by starting other programs: zenity asks for a save path and xdg-open
 * opens a file, while messages go to standard error. UTF-16 text from the caller passes through
 * toUtf8 before it becomes an argument, and a chosen path comes back through utf8ToUtf16. Both
 * requests go through run, which blocks the calling thread until the started program ends. The
 * class keeps no state between calls.
 */
#include "zelplatform/ui.h"

#include "../common/utf8_to_utf16.h"

#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zelplatform {

namespace {

std::string toUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600, written below as F0 9F 98 80. The extra step of i keeps the second half
            // from being read again as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner has no UTF-8 form, so U+FFFD takes its place and the
            // output stays valid.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Runs a program found on PATH with the given arguments, no shell between:
// nothing in a path or title can change what runs. Answers its exit status
// (-1 when it could not run) and, with `output`, what it printed.
int run(const std::vector<std::string>& arguments, std::string* output) {
    // The pointers borrow from `arguments`, which must stay unchanged until the spawn; the list
    // ends with a null as exec requires.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (::pipe(pipeFds) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        // The child's standard output must be attached to the pipe before the original descriptors
        // are closed, as the actions run in the order added.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    }
    pid_t pid = -1;
    // posix_spawnp returns an error number, not -1, so success is tested as 0.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        ::close(pipeFds[1]);
        // The parent's write end is closed by now, or read would never see the end of the output.
        // Reading also comes before waitpid: a child that filled the pipe would otherwise block
        // while the parent waited for it.
        if (spawned == 0) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
                output->append(buffer, std::size_t(n));
        }
        ::close(pipeFds[0]);
    }
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A program ended by a signal has no exit status and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DesktopUserInterface : public UserInterface {
public:
    bool chooseSaveFile(const std::u16string& title, const std::u16string& proposal,
                        std::u16string* chosen) override {
        std::string path;
        const int status = run({"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                "--title=" + toUtf8(title), "--filename=" + toUtf8(proposal)},
                               &path);
        // zenity ends the printed path with a newline, which is not part of the name.
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        // Covers a cancelled dialog and a program that could not start; `chosen` is left untouched
        // on failure.
        if (status != 0 || path.empty())
            return false;
        std::u16string wide;
        if (!utf8ToUtf16(path, wide))
            return false;
        if (chosen)
            *chosen = wide;
        return true;
    }

    void showMessage(const std::u16string& text) override {
        std::fprintf(stderr, "%s\n", toUtf8(text).c_str());
    }

    bool openWithRegisteredProgram(const std::u16string& path) override {
        std::string file = toUtf8(path);
        // A name starting with '-' would read as an option.
        if (!file.empty() && file[0] == '-')
            file = "./" + file;
        return run({"xdg-open", file}, nullptr) == 0;
    }
};

}  // namespace

std::unique_ptr<UserInterface> createDesktopUserInterface() {
    return std::make_unique<DesktopUserInterface>();
}

}  // namespace zelplatform
