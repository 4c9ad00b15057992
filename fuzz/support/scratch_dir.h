#pragma once
// A private directory for fuzz targets whose code under test reads from a
// path: made for this process (mode 0700, unique name, in memory where the
// system offers /dev/shm), holding files that
// each input rewrites, and removed with its files when the process ends.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace zelfuzz {

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = baseDirectory() + "/zel-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("zel fuzz: mkdtemp");
            std::abort();
        }
        m_dir = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string file(const char* name) const { return m_dir + "/" + name; }

    // Replaces the bytes of the named file and answers its path; aborts when
    // the disk refuses, since every later result would be meaningless.
    std::string write(const char* name, const uint8_t* data, size_t size) const {
        const std::string path = file(name);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || (size > 0 && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0) {
            std::perror("zel fuzz: writing a scratch file");
            std::abort();
        }
        return path;
    }

private:
    // Memory-backed when the system has it: each input is written and read
    // back several times, and a disk would dominate the run time.
    static std::string baseDirectory() {
        if (access("/dev/shm", W_OK | X_OK) == 0)
            return "/dev/shm";
        const char* tmp = std::getenv("TMPDIR");
        return tmp && *tmp ? tmp : "/tmp";
    }

    std::string m_dir;
};

}  // namespace zelfuzz
