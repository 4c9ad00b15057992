// Stands in for zel-thumbnailer (`-s SIZE INPUT OUTPUT`): aborts when the
// name of INPUT holds "crash"; never ends when it holds "hang", nor does a
// copy of itself that it starts first, as a decoder's contained run would
// (its process number goes to INPUT.pid); and runs the real thumbnailer for
// anything else.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc == 5) {
        const char* slash = std::strrchr(argv[3], '/');
        const char* name = slash ? slash + 1 : argv[3];
        if (std::strstr(name, "crash"))
            std::abort();
        if (std::strstr(name, "hang")) {
            const pid_t copy = fork();
            if (copy > 0) {
                if (std::FILE* f = std::fopen((std::string(argv[3]) + ".pid").c_str(), "w")) {
                    std::fprintf(f, "%d\n", int(copy));
                    std::fclose(f);
                }
            }
            for (;;)
                pause();
        }
    }
    argv[0] = const_cast<char*>(ZEL_REAL_THUMBNAILER);
    execv(ZEL_REAL_THUMBNAILER, argv);
    return 127;
}
