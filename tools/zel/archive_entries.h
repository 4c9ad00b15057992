#pragma once

// The entries of a package's archive as the list, test and extract
// subcommands see them: every stored entry in directory order, each read by
// its place in the directory (so that entries sharing a name stay apart).

#include "zelcore/zip/ZELZipFileDescriptor.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zeltool {

class ArchiveEntries {
public:
    // Opens the archive; raises the library's exceptions.
    explicit ArchiveEntries(const std::string& path);

    std::vector<ZELCore::ZELZipEntryDetails> list();

    // Hands every byte of the entry to `sink`, checking its CRC-32 at the
    // end; raises the library's exception for damage. False when the sink
    // refused bytes.
    bool read(const ZELCore::ZELZipEntryDetails& entry,
              const std::function<bool(const void* data, std::size_t size)>& sink);

private:
    std::unique_ptr<ZELCore::ZELZipFileDescriptor> descriptor_;
};

// "stored", "deflated" or "method N".
std::string MethodName(uint16_t method);
// "YYYY-MM-DD HH:MM:SS" from the entry's DOS date and time.
std::string EntryTime(const ZELCore::ZELZipEntryDetails& entry);
// The name with control characters shown as \xNN, safe to print on a terminal.
std::string PrintableName(const std::string& name);

}  // namespace zeltool
