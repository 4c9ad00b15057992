/*
 * Checks how property and resource containers index, replace, copy and release what they hold. The
 * helpers allocate objects on the heap and the tests hand them to a container, so most cases are
 * about who deletes an object and when. Lookups by category and name, by role and by href are then
 * used to confirm that the indexes agree with the objects still held.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../zelcore/ExpectZELThrow.h"
#include "PackageFixture.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELPropertyContainer.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELResourceContainer.h"

using namespace ZELToolkit;
using ZELCore::ZELString;
using zeltest::utf8;

namespace {

ZELProperty* property(const char16_t* name, const char16_t* value, const char16_t* category) {
    return new ZELProperty(ZELString(name), ZELString(value), ZELString(category), ZELString(),
                           ZELString());
}

ZELResource* resource(const char16_t* role, const char16_t* href, const char16_t* title = u"") {
    return new ZELResource(ZELString(title), ZELString(role), ZELString(u"image/png"),
                           ZELString(href));
}

// Takes ownership of the iterator, so a call can be passed in directly. A null iterator gives an
// empty list, which lets the tests treat "no iterator" and "nothing left" alike.
std::vector<std::string> titles(ZELResourceContainer::ResourceIterator* it) {
    std::unique_ptr<ZELResourceContainer::ResourceIterator> owned(it);
    std::vector<std::string> out;
    for (; it && it->valid(); it->next())
        out.push_back(utf8(it->get()->title()));
    return out;
}

} // namespace

TEST(PropertyContainer, KeysAreCategoryAndName) {
    ZELPropertyContainer c;
    ZELProperty* first = property(u"Version", u"1", u"A");
    c.addProperty(first, true);
    c.addProperty(property(u"Version", u"2", u"A"), true);  // replaces and deletes the first
    c.addProperty(property(u"Version", u"3", u"B"), true);
    c.addProperty(property(u"Alpha", u"4", u"B"), true);
    EXPECT_EQ(c.propertyCount(), 3u);
    EXPECT_EQ(utf8(c.getProperty(ZELString(u"Version"), ZELString(u"A"))->value()), "2");
    // A lookup without a category does not search the others: "Version" exists under A and B, but
    // not under the empty category.
    EXPECT_EQ(c.getProperty(ZELString(u"Version")), nullptr);

    std::unique_ptr<ZELPropertyContainer::PropertyIterator> all(c.getPropertyIterator());
    std::vector<std::string> order;
    for (; all->valid(); all->next())
        order.push_back(utf8(all->value()->value()));
    // Iteration is sorted by category and then name, not by insertion: A/Version is "2", B/Alpha
    // is "4", B/Version is "3".
    EXPECT_EQ(order, (std::vector<std::string>{"2", "4", "3"}));
    EXPECT_EQ(c.getPropertyIterator(ZELString(u"none")), nullptr);

    // Adding the object already held keeps it alive.
    ZELProperty* held = c.getProperty(ZELString(u"Alpha"), ZELString(u"B"));
    // The replacement path deletes the old object, so adding the same pointer must be recognised
    // first or the container would keep a dangling one.
    c.addProperty(held, true);
    EXPECT_EQ(utf8(c.getProperty(ZELString(u"Alpha"), ZELString(u"B"))->value()), "4");
}

TEST(PropertyContainer, AddingWithoutOwnershipStoresACopy) {
    ZELPropertyContainer c;
    ZELProperty mine(ZELString(u"n"), ZELString(u"before"), ZELString(), ZELString(), ZELString());
    c.addProperty(&mine, false);
    // Changing the original after the add shows whether the container kept a copy or the caller's
    // pointer.
    mine.setValue(ZELString(u"after"));
    EXPECT_EQ(utf8(c.getProperty(ZELString(u"n"))->value()), "before");
    EXPECT_ZEL_THROW(c.addProperty(nullptr), ZELCore::ZELNullPointerException, u"Property was null",
                     "ZELToolkit::ZELPropertyContainer::addProperty");
}

TEST(ResourceContainer, IndexesByRoleAndHref) {
    ZELResourceContainer c;
    c.addResource(resource(u"thumbnail", u"a", u"first"));
    c.addResource(resource(u"preview", u"b", u"preview"));
    c.addResource(resource(u"thumbnail", u"c", u"second"));
    EXPECT_EQ(titles(c.getResourcesByRole(ZELString(u"thumbnail"))),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(titles(c.getResourcesByRole(ZELString(u"font"))).empty());

    // Same href replaces; the same object again changes nothing.
    c.addResource(resource(u"thumbnail", u"a", u"replacement"));
    EXPECT_EQ(c.resourceCount(), 3u);
    ZELResource* held = c.getResourceByHref(ZELString(u"a"));
    EXPECT_EQ(utf8(held->title()), "replacement");
    // Without an identity check, replacing by href would delete the very object being added.
    c.addResource(held);
    EXPECT_EQ(c.getResourceByHref(ZELString(u"a")), held);

    ZELResource* generated = resource(u"metadata", u"");
    c.addResource(generated);
    // An empty href cannot serve as a key, so adding the resource writes a generated 22-character
    // href into it.
    EXPECT_EQ(generated->href().chars(), 22u);

    // Shares href "a" with a held resource but is another object, and lives on the stack. The
    // removal asks for deletion, so it has to raise before deleting anything.
    ZELResource stranger(ZELString(), ZELString(u"x"), ZELString(), ZELString(u"a"));
    EXPECT_ZEL_THROW(c.removeResource(&stranger, true), ZELCore::ZELTypeMismatchException,
                     u"Resource with matching HREF was found but was not the same object",
                     "ZELToolkit::ZELResourceContainer::removeResource");
    // A role with no match gives null here, not an empty iterator.
    EXPECT_EQ(c.removeResourcesByRole(ZELString(u"font"), false), nullptr);
    std::unique_ptr<ZELResourceContainer::ResourceIterator> removed(
        c.removeResourcesByRole(ZELString(u"thumbnail"), false));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->count(), 2u);
    // Removal with false hands the resources back undeleted, so the caller frees them. Four were
    // held, a, b, c and the generated one, and taking out the two thumbnails leaves two.
    for (; removed->valid(); removed->next())
        delete removed->get();
    EXPECT_EQ(c.resourceCount(), 2u);
}

TEST(ResourceContainer, DeletedElsewhereIsForgotten) {
    ZELResourceContainer c;
    ZELResource* r = resource(u"thumbnail", u"a");
    c.addResource(r);
    ZELCore::ZELOwner other;
    // Ownership moves to another owner before the delete, yet the container must still drop the
    // resource from both its href and its role index.
    r->own(&other);
    delete r;
    EXPECT_EQ(c.getResourceByHref(ZELString(u"a")), nullptr);
    EXPECT_TRUE(titles(c.getResourcesByRole(ZELString(u"thumbnail"))).empty());
}

TEST(PropertyContainer, CopyFromCopiesPropertiesAndMovesOrSharesContainers) {
    auto* owned = new ZELPropertyContainer(ZELString(u"owned"));
    ZELPropertyContainer referenced(ZELString(u"ref"));
    ZELPropertyContainer source;
    source.addProperty(property(u"n", u"v", u"c"), true);
    source.addPropertyContainer(owned);
    source.addPropertyContainerReference(&referenced);

    ZELPropertyContainer sharing;
    // With both flags false the properties are duplicated, while the source's containers are
    // merely referenced, its owned one first and then its referenced one.
    sharing.copyFrom(source, false, false);
    ZELProperty* copy = sharing.getProperty(ZELString(u"n"), ZELString(u"c"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source.getProperty(ZELString(u"n"), ZELString(u"c")));
    ZELPropertyContainer::ContainerList list;
    sharing.listOwnedContainers(list);
    EXPECT_TRUE(list.empty());
    sharing.listReferencedContainers(list);
    EXPECT_EQ(list, (ZELPropertyContainer::ContainerList{owned, &referenced}));

    // Taking the containers moves ownership; the source keeps a reference.
    ZELPropertyContainer taking;
    taking.copyFrom(source, true, true);
    list.clear();
    taking.listOwnedContainers(list);
    EXPECT_EQ(list, (ZELPropertyContainer::ContainerList{owned}));
    list.clear();
    source.listAllContainers(list);
    // The container that was handed over moves from the source's owned list to the end of its
    // references, so the order is now referenced, then owned.
    EXPECT_EQ(list, (ZELPropertyContainer::ContainerList{&referenced, owned}));
    EXPECT_ZEL_THROW(taking.addPropertyContainer(nullptr), ZELCore::ZELNullPointerException,
                     u"Property container was null",
                     "ZELToolkit::ZELPropertyContainer::addPropertyContainer");
}
