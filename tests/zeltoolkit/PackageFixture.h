#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELInputStream.h"
#include "zelcore/ZELString.h"
#include "zelcore/zip/ZELPackageFileDescriptor.h"
#include "zelcore/zip/ZELZippingOutputStream.h"

namespace zeltest {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string utf8(const ZELCore::ZELString& s) {
    return s.toUTF8();
}

// An input stream over fixed bytes. `stall` makes it state more bytes than
// it delivers, as a damaged entry might.
class MemoryStream : public ZELCore::ZELInputStream {
public:
    explicit MemoryStream(std::string bytes, uint32_t chunk = 0, uint32_t stall = 0)
        : m_bytes(std::move(bytes)), m_chunk(chunk), m_stall(stall) {}
    uint32_t available() override { return uint32_t(m_bytes.size() - m_pos) + m_stall; }
    uint32_t read(void* buffer, uint32_t bytes) override {
        size_t n = std::min<size_t>(bytes, m_bytes.size() - m_pos);
        if (m_chunk && n > m_chunk)
            n = m_chunk;
        m_bytes.copy(static_cast<char*>(buffer), n, m_pos);
        m_pos += n;
        return uint32_t(n);
    }
    int64_t seek(int, int32_t) override { return int64_t(m_pos); }

private:
    std::string m_bytes;
    size_t m_pos = 0;
    uint32_t m_chunk;
    uint32_t m_stall;
};

// A private directory for one test, removed with everything in it; it is
// also the temporary folder while the test runs.
class ScratchDir {
public:
    ScratchDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zeltk-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        if (made)
            m_path = made;
        if (base)
            m_oldTmp = base;
        m_hadTmp = base != nullptr;
        setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~ScratchDir() {
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Files in the directory whose names begin with `prefix`.
    int count(const std::string& prefix) const;

private:
    std::string m_path;
    std::string m_oldTmp;
    bool m_hadTmp = false;
};

// Writes a package: the 12-byte header, then one deflated entry per pair.
void writePackage(const std::string& path, const Entries& entries);

// A package on disk with a reader over it.
struct Package {
    Package(const ScratchDir& dir, const Entries& entries, const std::string& name = "p.zel")
        : path(dir.file(name)) {
        writePackage(path, entries);
        reader = std::make_unique<ZELToolkit::ZELPackageReader>(ZELCore::ZELFile(path.c_str()),
                                                                ZELCore::ZELString());
    }
    std::string path;
    std::unique_ptr<ZELToolkit::ZELPackageReader> reader;
};

// Reads a stream to its end.
std::string readAll(ZELCore::ZELInputStream& stream, uint32_t chunk = 4096);

// The manifest of a package with one section of each given type, each
// with a descriptor entry "<name>\descriptor.xml".
std::string manifestText(const std::string& body, const std::string& rootAttributes = "");

} // namespace zeltest
