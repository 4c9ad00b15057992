/*
 * Builds one small package whose section holds two object definition documents and checks the
 * single definition that comes out of both. The second document supplies what the first only
 * refers to, so the checks cover references forwards, a repeated id and numbering that crosses
 * documents. The section comes from the package's reader, so the package has to live as long as
 * the section is used.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PackageFixture.h"
#include "zel/package/ZELDefinedObject.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELObjectDefinition.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELSection.h"

using namespace ZELToolkit;
using ZELCore::ZELString;
using zeltest::Package;
using zeltest::ScratchDir;
using zeltest::utf8;

TEST(ObjectDefinition, ReadsSetsObjectsAndNumberedInstances) {
    ScratchDir dir;
    // The two documents differ in role and in root element, yet both feed one definition. The set
    // "late" in o1.xml refers to "early", which is defined only in o2.xml.
    Package package(
        dir,
        {{"manifest.xml",
          zeltest::manifestText("<Sections><Section type=\"x\" name=\"S\"><Toc>"
                                "<Resource role=\"object definition\" href=\"S\\o1.xml\"/>"
                                "<Resource role=\"markup object definition\" href=\"S\\o2.xml\"/>"
                                "</Toc></Section></Sections>")},
         {"S\\o1.xml",
          "<PageObjectDefinition version=\"2\">"
          "<Properties id=\"late\" refs=\"early \"><Property name=\"a\"/></Properties>"
          "<Objects><Object id=\"O\"><Property name=\"first\"/></Object>"
          "<Object id=\"O\"><Properties refs=\"late other\"/><Properties>"
          "<Property name=\"second\"/></Properties></Object></Objects>"
          "<Instances><Instance id=\"I1\" object=\"O\" children=\"I2  I3\"/>"
          "<Instance object=\"O\"/></Instances></PageObjectDefinition>"},
         {"S\\o2.xml",
          "<ObjectDefinition><Properties id=\"early\"><Property name=\"b\"/></Properties>"
          "<Instances><Instance id=\"I3\"/></Instances></ObjectDefinition>"}});
    ZELSection* section = package.reader->getManifest()->sections().at(0);
    std::unique_ptr<ZELObjectDefinition> definition(section->getObjectDefinition());
    // Only o1.xml states a version; reading o2.xml, which has none, must not reset it.
    EXPECT_DOUBLE_EQ(definition->version(), 2);

    // "early" was referred to before it was defined and got its list later.
    ASSERT_EQ(definition->propertySets().count(ZELString(u"early")), 1u);
    ZELObjectDefinition::_tPropertySet* late = definition->propertySets().at(ZELString(u"late"));
    // The attribute is "early " with a trailing blank, which must not count as a second, empty
    // reference.
    ASSERT_EQ(late->references.size(), 1u);
    EXPECT_EQ(late->references[0], definition->propertySets().at(ZELString(u"early")));
    ASSERT_NE(late->references[0]->properties, nullptr);
    EXPECT_EQ(utf8((*late->references[0]->properties)[0]->name()), "b");

    // The second object with the same id wins.
    ZELDefinedObject* object = definition->definedObjects().at(ZELString(u"O"));
    // "late" and "other" both count, although no set "other" is defined.
    EXPECT_EQ(object->propertyReferences().size(), 2u);
    EXPECT_EQ(object->getProperty(ZELString(u"first")), nullptr);

    // I1, the instance without id and I3. I2 is only named as a child of I1 and gets no instance
    // of its own.
    ASSERT_EQ(definition->instances().size(), 3u);
    ZELDefinedObjectInstance* first = definition->instances().at(ZELString(u"I1"));
    EXPECT_EQ(first->sequence(), 1);
    // The two blanks between I2 and I3 part two ids and add no empty one.
    EXPECT_EQ(first->childIds().size(), 2u);
    // Numbering runs on across the documents read into one definition; the
    // instance without id got a generated one.
    EXPECT_EQ(definition->instances().at(ZELString(u"I3"))->sequence(), 3);
    // The generated id is not known here, so the instance is found by ruling out the two known
    // ones.
    for (auto& entry : definition->instances()) {
        if (entry.first != ZELString(u"I1") && entry.first != ZELString(u"I3")) {
            EXPECT_EQ(entry.second->sequence(), 2);
        }
    }
}
