/*
 * Checks which owners hear about a change of ownership and about the deletion of the object. The
 * owners in a test append to one shared string, so both the kind and the order of notices can be
 * compared. Owners are declared before the item and so outlive it.
 */
#include <gtest/gtest.h>

#include <string>

#include "zelcore/ZELOwnership.h"

using namespace ZELCore;

namespace {

// Records each notice as "<name>:released" or "<name>:deleted".
class LoggingOwner : public ZELOwner {
public:
    LoggingOwner(const char* name, std::string* log) : m_name(name), m_log(log) {}
    void ownershipReleased(ZELOwnable*) override { *m_log += m_name + ":released "; }
    void ownableDeleted(ZELOwnable*) override { *m_log += m_name + ":deleted "; }

private:
    std::string m_name;
    std::string* m_log;
};

class Item : public ZELOwnable {
public:
    ~Item() override { notifyDeletion(); }
};

} // namespace

TEST(ZELOwnable, OwnReleasesThePreviousOwner) {
    std::string log;
    LoggingOwner a("A", &log), b("B", &log);
    Item item;
    item.own(&a);
    EXPECT_EQ(log, "");
    item.own(&b);
    EXPECT_EQ(log, "A:released ");
    EXPECT_EQ(item.owner(), &b);
}

TEST(ZELOwnable, DisownOnlyByTheCurrentOwner) {
    std::string log;
    LoggingOwner a("A", &log), b("B", &log);
    Item item;
    item.own(&a);
    // B does not own the item, so the call is refused and nobody is notified.
    EXPECT_FALSE(item.disown(&b, true));
    EXPECT_EQ(log, "");
    EXPECT_TRUE(item.disown(&a, false));
    EXPECT_EQ(log, "A:released ");
    EXPECT_EQ(item.owner(), nullptr);
    EXPECT_FALSE(item.disown(&a, false));
}

TEST(ZELOwnable, DeletionNotifiesEarlierOwnersOnly) {
    std::string log;
    LoggingOwner a("A", &log), b("B", &log), c("C", &log);
    {
        Item item;
        item.own(&a);
        item.own(&c);
        item.disown(&c, true); // forgotten: not told later
        item.own(&b);
        // Drops the release notices. At destruction A is told as an earlier owner, while B, the
        // current one, is not.
        log.clear();
    }
    EXPECT_EQ(log, "A:deleted ");
}
