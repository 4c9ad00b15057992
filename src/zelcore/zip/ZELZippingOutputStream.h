#pragma once

#include "zelcore/ZELCoreExport.h"

// A new archive entry being written: the bytes are deflated, and encrypted
// when a password was given. Created by ZELZipFileDescriptor::zip; the caller
// deletes it, which finishes the entry. Starting another entry on the same
// descriptor finishes this one, and later writes here raise.

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELOutputStream.h"
#include "zelcore/ZELString.h"

#include <memory>

namespace ZELCore {

namespace zip {
struct WritingHandle;
}

class ZELCORE_EXPORT ZELZippingOutputStream : public ZELOutputStream, public ZELCoreMemory {
public:
    ZELZippingOutputStream(std::weak_ptr<zip::WritingHandle> writingHandle, int32_t level);
    ZELZippingOutputStream(const ZELZippingOutputStream&) = delete;
    ZELZippingOutputStream& operator=(const ZELZippingOutputStream&) = delete;
    // Finishes the entry; a failure then leaves the archive incomplete, and
    // closing the descriptor reports it.
    ~ZELZippingOutputStream() override;

    void open(const ZELString& name, const ZELString& password);
    // Does nothing: the entry's bytes are complete only when it is finished.
    void flush() override;
    // Answers `bytes`.
    uint32_t write(const void* buffer, uint32_t bytes) override;
    // Finishes the entry now and raises if that fails.
    void close();

private:
    bool m_open = false;
    std::weak_ptr<zip::WritingHandle> m_handle;
    int32_t m_level;
};

} // namespace ZELCore
