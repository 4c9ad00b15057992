/*
 * Checks the identifier generators and the MIME type lookup. Stub platform generators with known
 * results take the place of the system's GUID call, so text forms, counting and fallback can be
 * compared with fixed values. Each identifier is turned into UTF-8 text and then matched against
 * exact text or passed to a shape check. In these tests uuid() repeats the current identifier
 * while next() moves on to another, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "zelcore/ZELMIME.h"
#include "zelcore/ZELUUID.h"

using namespace ZELCore;

namespace {

std::string text(const ZELString& s) {
    return s.toUTF8();
}

// Gives the same GUID on every call, so both text forms can be spelled out in full. The LocalOnly
// result still counts as usable: the test expects this GUID's text and not the fallback's.
zelplatform::UuidResult fixedGuid(zelplatform::Guid* out) {
    *out = {0x12345609u, 0xABCD, 0x0123, {0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67}};
    return zelplatform::UuidResult::LocalOnly;
}

zelplatform::UuidResult nearTheTop(zelplatform::Guid* out) {
    // The counter lives across calls, so successive GUIDs share their first field but differ in
    // the last byte. That byte is how a test tells a new identifier from the old one.
    static uint32_t calls = 0;
    *out = {0xFFFFFFEDu, 1, 2, {3, 4, 5, 6, 7, 8, 9, uint8_t(calls++)}};
    return zelplatform::UuidResult::Unique;
}

zelplatform::UuidResult noAddress(zelplatform::Guid*) {
    return zelplatform::UuidResult::NoAddress;
}

bool isHexForm(const std::string& s) {
    if (s.size() != 36)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The conditional spans the whole test: a dash position must hold '-', and any other
        // position an upper-case hex digit. islower() only sees characters that isxdigit() has
        // accepted, so it never gets a negative value.
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i])) || std::islower(s[i]))
            return false;
    }
    return true;
}

// Sixteen bytes are 128 bits, which need 22 base64 digits of six bits each when the padding is
// left off. The alphabet has '_' where standard base64 has '/'.
bool isNameBase64(const std::string& s) {
    return s.size() == 22 && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                 "0123456789+_") == std::string::npos;
}

} // namespace

TEST(ZELUUID, PlatformGeneratorFormsAndCounts) {
    ZELUUID ids(fixedGuid);
    EXPECT_EQ(text(ids.uuid(false)), "12345609-ABCD-0123-89AB-CDEF01234567");
    EXPECT_EQ(text(ids.uuid(false)), "12345609-ABCD-0123-89AB-CDEF01234567");
    // Base64 of the GUID's bytes: integer fields little-endian, then data4.
    EXPECT_EQ(text(ids.uuid(true)), "CVY0Es2rIwGJq83vASNFZw");
    // Counting changes the first field alone: 0x12345609 becomes 0x1234560A, then 0x1234560B.
    EXPECT_EQ(text(ids.next(false)), "1234560A-ABCD-0123-89AB-CDEF01234567");
    EXPECT_EQ(text(ids.next(false)), "1234560B-ABCD-0123-89AB-CDEF01234567");
}

TEST(ZELUUID, PlatformGeneratorStartsAfreshAtTheTopOfItsCount) {
    ZELUUIDImpl_Win32 gen(nearTheTop);
    std::string first = text(gen.uuid(false));
    EXPECT_EQ(first.substr(0, 8), "FFFFFFED");
    EXPECT_EQ(text(gen.next(false)).substr(0, 8), "FFFFFFEE");
    std::string fresh = text(gen.next(false)); // 0xFFFFFFEE reached: a new identifier
    EXPECT_EQ(fresh.substr(0, 8), "FFFFFFED");
    EXPECT_NE(fresh, first);

    ZELUUIDImpl* copy = gen.clone(); // starts without text, so makes its own
    EXPECT_NE(text(copy->uuid(false)), fresh);
    delete copy;
}

TEST(ZELUUID, FallsBackToThePortableGeneratorForGood) {
    ZELUUID ids(noAddress);
    std::string first = text(ids.uuid(false));
    EXPECT_TRUE(isHexForm(first)) << first;
    EXPECT_EQ(text(ids.uuid(false)), first);
    EXPECT_TRUE(isNameBase64(text(ids.next(true))));
    ZELUUID copy(ids);
    // A copied ZELUUID carries its current identifier over, unlike the clone() of the platform
    // generator above, which makes its own.
    EXPECT_EQ(text(copy.uuid(false)), text(ids.uuid(false)));
}

TEST(ZELUUID, SystemGeneratorGivesDistinctWellFormedIds) {
    ZELUUID a, b;
    std::string x = text(a.uuid(false));
    EXPECT_TRUE(isHexForm(x)) << x;
    EXPECT_NE(x, text(b.uuid(false)));
    for (int i = 0; i < 50; ++i) {
        std::string id = text(a.next(true));
        ASSERT_TRUE(isNameBase64(id)) << id;
        ASSERT_EQ(id.find_first_of("/="), std::string::npos);
    }
}

// A last byte below 0xFF is simply incremented. A byte at 0xFF stays there and the byte to its
// left counts instead, so 12 34 56 FF gives 12 34 57 FF and then 12 34 58 FF. Once the first byte
// has reached 0xFE with the rest full, the next call makes a new identifier.
TEST(ZELUUIDImpl_ANSI, CountsInItsFirstFourBytes) {
    struct Row {
        uint8_t start[4];
        const char* after1;
        const char* after2;
    } rows[] = {
        {{0x12, 0x34, 0x56, 0xFF}, "123457FF", "123458FF"},
        {{0x12, 0x34, 0x56, 0x78}, "12345679", "1234567A"},
        {{0x12, 0xFF, 0xFF, 0xFF}, "13FFFFFF", "14FFFFFF"},
        {{0xFD, 0xFF, 0xFF, 0xFF}, "FEFFFFFF", nullptr},
    };
    for (const Row& row : rows) {
        uint8_t bytes[16] = {row.start[0], row.start[1], row.start[2], row.start[3], 0xAA, 0xBB,
                             0xCC, 0xDD, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
        ZELUUIDImpl_ANSI gen(bytes);
        EXPECT_EQ(text(gen.next(false)).substr(0, 8), row.after1);
        std::string second = text(gen.next(false));
        if (row.after2) {
            EXPECT_EQ(second, std::string(row.after2) + "-AABB-CCDD-8001-020304050607");
        } else {
            EXPECT_NE(second.substr(9), "AABB-CCDD-8001-020304050607"); // all made afresh
        }
    }
}

TEST(ZELUUIDImpl_ANSI, FreshIdentifiersCarryTheirMarkerBits) {
    ZELUUIDImpl_ANSI gen;
    std::string id = text(gen.uuid(false));
    ASSERT_TRUE(isHexForm(id));
    // Byte 1 carries the 0x1000 marker in its high nibble; bytes 8-9 are 0x8000 | r.
    EXPECT_EQ(id[2], '1');
    // Byte 8 starts at text position 19 (8 + 4 + 4 digits and three dashes), so byte 9 is at 21.
    // The mask keeps its top two bits, which must read 10.
    unsigned byte9 = std::stoul(id.substr(21, 2), nullptr, 16);
    EXPECT_EQ(byte9 & 0xC0, 0x80u);
    EXPECT_TRUE(isNameBase64(text(gen.uuid(true))));
}

// Matching is case-sensitive, and unknown, empty and null types all yield a null pointer.
TEST(ZELMIME, MapsTypesToExtensions) {
    struct Row {
        const char16_t* type;
        const char16_t* extension;
    } rows[] = {
        {u"image/png", u"png"},         {u"IMAGE/PNG", nullptr},
        {u"model/vnd.zel", u"zel"},     {u"drawing/x-zel", u"zel"},
        {u"application/x-font", u"ef_"}, {u"image/jpeg", u"jpg"},
        {u"text/xml", u"xml"},          {u"image/unknown", nullptr},
        {u"", nullptr},                 {nullptr, nullptr},
    };
    for (const Row& row : rows) {
        // The placeholder text for a null result lets a failed lookup show up as a mismatch, since
        // a string must not be built from a null pointer.
        const char16_t* got = ZELMIME::extension(row.type);
        if (!row.extension)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_EQ(std::u16string(got ? got : u"(null)"), row.extension);
    }
}
