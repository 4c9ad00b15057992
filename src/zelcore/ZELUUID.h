#pragma once

#include "zelcore/ZELCoreExport.h"

#include <cstdint>

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELString.h"
#include "zelplatform/uuid.h"

namespace ZELCore {

// Where the platform generator gets new identifiers; replaceable for tests.
using ZELUUIDSource = zelplatform::UuidResult (*)(zelplatform::Guid*);

// A generator of identifiers: one current identifier, and its neighbours
// by counting. The texts answered stay valid until the generator's next
// call.
class ZELCORE_EXPORT ZELUUIDImpl {
public:
    virtual ~ZELUUIDImpl() = default;
    virtual ZELUUIDImpl* clone() const = 0;
    // The current identifier, 22 Base64 characters or 36 hexadecimal ones.
    virtual const ZELString& uuid(bool base64) = 0;
    virtual const ZELString& next(bool base64) = 0;
};

// Identifiers from the platform's UUID service.
class ZELCORE_EXPORT ZELUUIDImpl_Win32 : public ZELUUIDImpl, public ZELCoreMemory {
public:
    explicit ZELUUIDImpl_Win32(ZELUUIDSource source = zelplatform::createUuid);
    ZELUUIDImpl* clone() const override;
    const ZELString& uuid(bool base64) override;
    const ZELString& next(bool base64) override;

private:
    void format(bool base64);

    zelplatform::Guid m_guid{};
    ZELString m_text;
    ZELUUIDSource m_source;
};

// Identifiers made from a high-resolution counter and random draws, for
// when the platform service cannot give one.
class ZELCORE_EXPORT ZELUUIDImpl_ANSI : public ZELUUIDImpl {
public:
    ZELUUIDImpl_ANSI();
    // Starts from a given identifier.
    explicit ZELUUIDImpl_ANSI(const uint8_t (&bytes)[16]);
    ZELUUIDImpl* clone() const override;
    const ZELString& uuid(bool base64) override;
    const ZELString& next(bool base64) override;

private:
    void makeFresh();
    void format(bool base64);

    ZELString m_text;
    uint8_t m_bytes[16] = {};
};

// The identifier source of the package writer: the platform generator
// until it fails for lack of an address, the portable one from then on.
class ZELCORE_EXPORT ZELUUID {
public:
    explicit ZELUUID(ZELUUIDSource source = zelplatform::createUuid);
    ZELUUID(const ZELUUID& other);
    ZELUUID& operator=(const ZELUUID& other);
    ~ZELUUID();

    const ZELString& uuid(bool base64);
    const ZELString& next(bool base64);

private:
    const ZELString& call(bool next, bool base64, const char* function);

    ZELUUIDImpl* m_impl = nullptr;
    ZELUUIDSource m_source;
};

} // namespace ZELCore
