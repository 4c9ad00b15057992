#pragma once
// A private file that a fuzz target rewrites with each input, for code that
// only reads from a path. It lives in a directory made for this process
// (mode 0700, unique name) and goes away with the process's last object.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace zelfuzz {

class ScratchFile {
public:
    explicit ScratchFile(const char* name) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zel-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("zel fuzz: mkdtemp");
            std::abort();
        }
        m_dir = pattern;
        m_path = m_dir + "/" + name;
    }
    ~ScratchFile() {
        std::remove(m_path.c_str());
        rmdir(m_dir.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the file's bytes; aborts when the disk refuses, since every
    // later result would be meaningless.
    const std::string& write(const uint8_t* data, size_t size) {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
            std::perror("zel fuzz: writing the scratch file");
            std::abort();
        }
        return m_path;
    }

private:
    std::string m_dir;
    std::string m_path;
};

}  // namespace zelfuzz
