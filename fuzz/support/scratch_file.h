#pragma once
// One file in a private scratch directory, rewritten with each input, for
// targets that read a single path.

#include "support/scratch_dir.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelfuzz {

class ScratchFile {
public:
    explicit ScratchFile(const char* name) : m_path(m_dir.file(name)), m_name(name) {}

    // Replaces the file's bytes and answers its path.
    const std::string& write(const uint8_t* data, size_t size) {
        m_dir.write(m_name.c_str(), data, size);
        return m_path;
    }

private:
    ScratchDir m_dir;
    std::string m_path;
    std::string m_name;
};

}  // namespace zelfuzz
