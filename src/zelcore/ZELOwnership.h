#pragma once

#include "zelcore/ZELCoreExport.h"

#include "zelcore/ZELSortedList.h"

namespace ZELCore {

class ZELOwnable;

// A container of ownable objects, told when one of them leaves it or is
// deleted while held elsewhere. Both notices do nothing by default.
class ZELCORE_EXPORT ZELOwner {
public:
    virtual ~ZELOwner() = default;
    virtual void ownershipReleased(ZELOwnable* ownable);
    virtual void ownableDeleted(ZELOwnable* ownable);
};

// An object that has at most one current owner and remembers every owner
// it has been given.
class ZELCORE_EXPORT ZELOwnable {
public:
    ZELOwnable() = default;
    ZELOwnable(const ZELOwnable&) = delete;
    ZELOwnable& operator=(const ZELOwnable&) = delete;
    virtual ~ZELOwnable() = default;

    // Makes `owner` current; a previous owner is told it lost the object.
    void own(ZELOwner* owner);
    // Gives the object up if `owner` is current; with `forget` the owner is
    // also dropped from the remembered owners.
    bool disown(ZELOwner* owner, bool forget);
    ZELOwner* owner() const { return m_owner; }
    // Tells every remembered owner but the current one that the object is
    // going; called by the destructors of ownable classes.
    void notifyDeletion();

private:
    using OwnerList = ZELSortedList<ZELOwner*, tZELCompareEqual<ZELOwner*>,
                                    tZELCompareLess<ZELOwner*>, tZELDefinedEmpty<ZELOwner*>>;

    ZELOwner* m_owner = nullptr;
    OwnerList m_owners;
};

} // namespace ZELCore
