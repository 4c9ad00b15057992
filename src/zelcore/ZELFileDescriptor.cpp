/*
 * Supplies the default read, seek, write and flush of a descriptor, each of which throws
 * ZELNotImplementedException. A derived class overrides just the operations it supports, and a
 * call to one it left out fails loudly instead of answering a made-up count. The functions need no
 * return statement because the throw leaves them.
 */
#include "zelcore/ZELFileDescriptor.h"

#include "zelcore/ZELException.h"

namespace ZELCore {

uint32_t ZELFileDescriptor::read(void*, uint32_t) {
    ZEL_THROW(ZELNotImplementedException, u"Read operation not implemented for this descriptor",
              "ZELCore::ZELFileDescriptor::read");
}

int64_t ZELFileDescriptor::seek(int, int32_t) {
    ZEL_THROW(ZELNotImplementedException, u"Seek operation not implemented for this descriptor",
              "ZELCore::ZELFileDescriptor::seek");
}

uint32_t ZELFileDescriptor::write(const void*, uint32_t) {
    ZEL_THROW(ZELNotImplementedException, u"Write operation not implemented for this descriptor",
              "ZELCore::ZELFileDescriptor::write");
}

void ZELFileDescriptor::flush() {
    ZEL_THROW(ZELNotImplementedException, u"Flush operation not implemented for this descriptor",
              "ZELCore::ZELFileDescriptor::flush");
}

} // namespace ZELCore
