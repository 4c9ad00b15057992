#include "zelcore/ZELOwnership.h"

#include <vector>

#include "zelcore/ZELPointer.h"

namespace ZELCore {

void ZELOwner::ownershipReleased(ZELOwnable*) {}

void ZELOwner::ownableDeleted(ZELOwnable*) {}

void ZELOwnable::own(ZELOwner* owner) {
    if (m_owner)
        m_owner->ownershipReleased(this);
    m_owner = owner;
    if (owner)
        m_owners.insert(owner, true);
}

bool ZELOwnable::disown(ZELOwner* owner, bool forget) {
    if (!owner || owner != m_owner)
        return false;
    if (forget)
        m_owners.erase(owner);
    owner->ownershipReleased(this);
    m_owner = nullptr;
    return true;
}

void ZELOwnable::notifyDeletion() {
    if (m_owners.size() == 0)
        return;
    // Owners may disown or forget while being told, which would change the
    // list under an iterator; tell a snapshot instead.
    std::vector<ZELOwner*> owners;
    owners.reserve(m_owners.size());
    ZELPointer<OwnerList::Iterator> it(m_owners.iterator());
    if (!it.get())
        return;
    for (; it->valid(); it->next())
        owners.push_back(it->get());
    for (ZELOwner* owner : owners) {
        if (owner != m_owner)
            owner->ownableDeleted(this);
    }
}

} // namespace ZELCore
