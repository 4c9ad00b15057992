// Stands in for zel-thumbnailer (`-s SIZE INPUT OUTPUT`): aborts when the
// name of INPUT holds "crash", never ends when it holds "hang", and runs the
// real thumbnailer for anything else.

#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc == 5) {
        const char* slash = std::strrchr(argv[3], '/');
        const char* name = slash ? slash + 1 : argv[3];
        if (std::strstr(name, "crash"))
            std::abort();
        if (std::strstr(name, "hang"))
            for (;;)
                pause();
    }
    argv[0] = const_cast<char*>(ZEL_REAL_THUMBNAILER);
    execv(ZEL_REAL_THUMBNAILER, argv);
    return 127;
}
