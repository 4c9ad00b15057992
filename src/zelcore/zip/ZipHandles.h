#pragma once
// The open archive behind a descriptor and the streams it hands out. The
// descriptor holds the handle; streams hold a weak reference, so a stream
// that outlives its archive finds it closed instead of touching freed state.
// Each handle has at most one entry open, and remembers which stream opened
// it so that a stream whose entry was taken over cannot read or write
// another stream's entry.

#include "zelcore/ZELInputStream.h"
#include "zelcore/ZELStreamFileDescriptor.h"
#include "zelcore/zip/ArchiveReader.h"
#include "zelcore/zip/ArchiveWriter.h"
#include "zelcore/zip/EntryReader.h"
#include "zelcore/zip/StreamByteIO.h"

#include <memory>
#include <optional>

namespace ZELCore {

class ZELString;

namespace zip {

struct ReadingHandle {
    std::unique_ptr<ZELInputStream> ownedStream; // when the descriptor opened the file itself
    ZELInputStream* stream = nullptr;
    std::unique_ptr<StreamSource> source;
    std::unique_ptr<ArchiveReader> archive;
    std::optional<EntryInfo> current;
    std::unique_ptr<EntryReader> entry;
    const void* entryOwner = nullptr;

    // Makes the named entry current; false (and the current entry kept) when
    // there is none. Raises "Bad zip file" for a damaged directory record.
    bool find(const ZELString& name, const char* function);
    void closeEntry()
    {
        entry.reset();
        entryOwner = nullptr;
    }
};

struct WritingHandle {
    std::unique_ptr<ZELStreamFileDescriptor> file;
    std::unique_ptr<DescriptorSink> sink;
    std::unique_ptr<ArchiveWriter> writer;
    const void* entryOwner = nullptr;
};

} // namespace zip
} // namespace ZELCore
