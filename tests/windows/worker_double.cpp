// A worker for the contained run's tests: the first byte of its request
// says what it does.
//   e  echoes the rest of the request and exits 0
//   f  exits 1 (the work failed)
//   a  aborts
//   h  hangs
//   m  takes memory until it has none, then exits 1
//   b  writes far more than any caller takes
//   t  leaves a file in its temporary folder and answers with the folder

#include "zelplatform/worker_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

int main() {
    std::vector<std::uint8_t> request;
    if (!zelplatform::readWorkerRequest(request, 1 << 20) || request.empty())
        return 1;
    switch (request[0]) {
    case 'e':
        return zelplatform::writeWorkerAnswer(request.data() + 1, request.size() - 1) ? 0 : 1;
    case 'a':
        std::abort();
    case 'h':
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    case 'm': {
        std::vector<char*> blocks;
        for (;;) {
            char* block = new (std::nothrow) char[16 << 20];
            if (!block)
                return 1;
            std::memset(block, 1, 16 << 20);
            blocks.push_back(block);
        }
    }
    case 'b': {
        const std::vector<std::uint8_t> chunk(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            if (!zelplatform::writeWorkerAnswer(chunk.data(), chunk.size()))
                return 1;
        return 0;
    }
    case 't': {
        const char* folder = std::getenv("TMP");
        if (!folder)
            return 1;
        const std::string name = std::string(folder) + "\\left-behind.tmp";
        std::FILE* file = std::fopen(name.c_str(), "wb");
        if (!file)
            return 1;
        std::fclose(file);
        return zelplatform::writeWorkerAnswer(folder, std::strlen(folder)) ? 0 : 1;
    }
    default:
        return 1;
    }
}
