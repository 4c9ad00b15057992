/*
 * Compile-time figures for sizes, offsets and a few numeric values, with macros that hold a set of
 * types against them. Nothing here runs: a mismatch stops the build at the static_assert that
 * names the type or member. The macros use GUID, VARIANT and the rest unqualified, so they check
 * whichever declarations are visible where they are expanded, and those must come first. The
 * figures are spelled with their full namespace, so the expansion may stand in any namespace. A
 * changed figure has to hold on both sides, since each is compared with the figure and not with
 * the other.
 */
#pragma once

// The binary layout our automation types share with the system's on 64-bit
// Windows. The system's headers and ours cannot meet in one file (both
// declare GUID, IUnknown, VARIANT...), so each side asserts its own types
// against these figures: automation_system.cpp the system's, the files
// behind our headers ours. Only then are pointers handed across.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace zelplatform {
namespace automation_layout {

// The offsets below count 8 bytes for each pointer; with 4-byte pointers nearly every structure
// here would have another shape.
static_assert(sizeof(void*) == 8, "the Windows build is 64-bit only");

// Where a member starts and how wide it is, in bytes. ZEL_ASSERT_FIELD compares both, so a member
// that keeps its place but changes its width is caught too.
struct Field {
    std::size_t offset;
    std::size_t size;
};

// Scalars.
constexpr std::size_t kResult = 4;     // HRESULT, SCODE
// LONG and ULONG stay 4 bytes on 64-bit Windows, unlike long on most 64-bit Unix systems, so a
// declaration on our side needs a 32-bit type.
constexpr std::size_t kNumber = 4;     // ULONG, LONG, DWORD, UINT, DISPID, LCID
// One UTF-16 code unit; a character outside the basic plane takes two.
constexpr std::size_t kCharacter = 2;  // OLECHAR
// VARIANT_BOOL is 2 bytes wide, so a C++ bool cannot stand in for it.
constexpr std::size_t kShort = 2;      // VARTYPE, VARIANT_BOOL, WORD

// GUID.
constexpr std::size_t kGuid = 16;
// The fields follow each other without padding: 4 + 2 + 2 + 8 = 16, which is kGuid.
constexpr Field kGuidData1 = {0, 4}, kGuidData2 = {4, 2}, kGuidData3 = {6, 2}, kGuidData4 = {8, 8};

// An interface is one pointer to its table of functions.
constexpr std::size_t kInterface = 8;

// VARIANT: the tag, three reserved words, then the value, whose widest
// member is a record (two pointers).
constexpr std::size_t kVariant = 24;
// The tag and the three reserved words take 4 * 2 = 8 bytes, so the value starts at 8. A record's
// two pointers lie at 8 and 16 and end at 24, the full size. kVariantValue and kVariantRecord are
// equal because the members share storage in a union.
constexpr Field kVariantType = {0, 2}, kVariantValue = {8, 8}, kVariantRecord = {8, 8}, kVariantRecordInfo = {16, 8};

// SAFEARRAYBOUND and SAFEARRAY (one bound declared; more follow it).
constexpr std::size_t kArrayBound = 8;
// The element count comes before the lower bound; both are 4 bytes, so a swap would change no size
// and only the offsets reveal it.
constexpr Field kBoundElements = {0, 4}, kBoundLower = {4, 4};
// The members before the data pointer end at 12, and 4 bytes of padding bring the pointer to 16.
// With one bound at 24 the total is 32.
constexpr std::size_t kArray = 32;
// kArrayBounds covers just the one declared bound. Further bounds follow in memory at 8 bytes
// each, so an array of three dimensions needs 24 + 3 * 8 = 48 bytes, more than sizeof reports.
constexpr Field kArrayDims = {0, 2}, kArrayFeatures = {2, 2}, kArrayElementSize = {4, 4}, kArrayLocks = {8, 4},
                kArrayData = {16, 8}, kArrayBounds = {24, 8};

// DISPPARAMS.
constexpr std::size_t kDispParams = 24;
// Two pointers, then two 4-byte counts that fill the last 8 bytes: 16 + 4 + 4 = 24, with no
// padding.
constexpr Field kParamsArguments = {0, 8}, kParamsNamed = {8, 8}, kParamsCount = {16, 4},
                kParamsNamedCount = {20, 4};

// EXCEPINFO.
constexpr std::size_t kExcepInfo = 64;
// Pointers must start at multiples of 8, which leaves gaps: the help context ends at 36 but the
// next pointer starts at 40, and the scode ends at 60 while the structure is rounded up to 64. The
// fill-in member is a function pointer, 8 bytes like the others.
constexpr Field kExcepCode = {0, 2}, kExcepSource = {8, 8}, kExcepDescription = {16, 8}, kExcepHelpFile = {24, 8},
                kExcepHelpContext = {32, 4}, kExcepReserved = {40, 8}, kExcepFillIn = {48, 8},
                kExcepScode = {56, 4};

// Numbers both sides spell.
constexpr std::uint32_t kContextAll = 0x17;
// One of the bits in kContextAll: 0x17 is 0x10 + 0x4 + 0x2 + 0x1.
constexpr std::uint32_t kContextLocalServer = 0x4;
// Result codes are signed, and failures have the top bit set. The cast gives the negative value an
// HRESULT holds, here -2147221021; compared as a plain unsigned literal, the signs would differ.
constexpr std::int32_t kUnavailable = std::int32_t(0x800401E3u);     // MK_E_UNAVAILABLE
constexpr std::int32_t kClassNotRegistered = std::int32_t(0x80040154u);  // REGDB_E_CLASSNOTREG
// The last two are flags combined with a base type: an array of strings is 0x2000 | 8 = 0x2008,
// and a reference to a string 0x4008. All fit the 2-byte tag at the start of a VARIANT.
constexpr std::uint16_t kTypeBstr = 8, kTypeArray = 0x2000, kTypeByRef = 0x4000;

}  // namespace automation_layout
}  // namespace zelplatform

// Asserts that `Type::member` sits where `figure` says.
#define ZEL_ASSERT_FIELD(Type, member, figure)                                   \
    static_assert(offsetof(Type, member) == (figure).offset &&                  \
                      sizeof(std::declval<Type&>().member) == (figure).size,    \
                  #Type "::" #member " is where the other side has it")

// The checks of the objects' types, written once for both sides: the
// types and numbers in scope (ours, or the system's, whose fields have the
// same names) must have the layout above.
#define ZEL_ASSERT_OBJECT_LAYOUT()                                                                      \
    static_assert(sizeof(GUID) == ::zelplatform::automation_layout::kGuid, "GUID");                                     \
    ZEL_ASSERT_FIELD(GUID, Data1, ::zelplatform::automation_layout::kGuidData1);                                        \
    ZEL_ASSERT_FIELD(GUID, Data2, ::zelplatform::automation_layout::kGuidData2);                                        \
    ZEL_ASSERT_FIELD(GUID, Data3, ::zelplatform::automation_layout::kGuidData3);                                        \
    ZEL_ASSERT_FIELD(GUID, Data4, ::zelplatform::automation_layout::kGuidData4);                                        \
    static_assert(sizeof(IUnknown) == ::zelplatform::automation_layout::kInterface &&                                   \
                      sizeof(IClassFactory) == ::zelplatform::automation_layout::kInterface,                            \
                  "an interface is its table pointer");                                                 \
    static_assert(sizeof(HRESULT) == ::zelplatform::automation_layout::kResult && sizeof(DWORD) == ::zelplatform::automation_layout::kNumber,          \
                  "results and tokens");                                                                \
    static_assert(CLSCTX_ALL == ::zelplatform::automation_layout::kContextAll &&                                        \
                      CLSCTX_LOCAL_SERVER == ::zelplatform::automation_layout::kContextLocalServer &&                   \
                      MK_E_UNAVAILABLE == ::zelplatform::automation_layout::kUnavailable &&                             \
                      REGDB_E_CLASSNOTREG == ::zelplatform::automation_layout::kClassNotRegistered,                     \
                  "the numbers both sides spell")

// The same for strings, values and arrays. A VARIANT's record members are
// named differently on the two sides and are checked by each.
#define ZEL_ASSERT_VALUE_LAYOUT()                                                                       \
    static_assert(sizeof(HRESULT) == ::zelplatform::automation_layout::kResult && sizeof(SCODE) == ::zelplatform::automation_layout::kResult,          \
                  "results");                                                                           \
    static_assert(sizeof(ULONG) == ::zelplatform::automation_layout::kNumber && sizeof(LONG) == ::zelplatform::automation_layout::kNumber &&           \
                      sizeof(DWORD) == ::zelplatform::automation_layout::kNumber && sizeof(UINT) == ::zelplatform::automation_layout::kNumber &&       \
                      sizeof(DISPID) == ::zelplatform::automation_layout::kNumber && sizeof(LCID) == ::zelplatform::automation_layout::kNumber,        \
                  "numbers");                                                                           \
    static_assert(sizeof(OLECHAR) == ::zelplatform::automation_layout::kCharacter && sizeof(VARTYPE) == ::zelplatform::automation_layout::kShort &&    \
                      sizeof(VARIANT_BOOL) == ::zelplatform::automation_layout::kShort && sizeof(WORD) == ::zelplatform::automation_layout::kShort,    \
                  "characters and short values");                                                       \
    static_assert(sizeof(VARIANT) == ::zelplatform::automation_layout::kVariant, "VARIANT");                            \
    ZEL_ASSERT_FIELD(VARIANT, vt, ::zelplatform::automation_layout::kVariantType);                                      \
    ZEL_ASSERT_FIELD(VARIANT, llVal, ::zelplatform::automation_layout::kVariantValue);                                  \
    static_assert(offsetof(VARIANT, bstrVal) == ::zelplatform::automation_layout::kVariantValue.offset &&               \
                      offsetof(VARIANT, parray) == ::zelplatform::automation_layout::kVariantValue.offset,              \
                  "every value starts where the record does");                                          \
    static_assert(sizeof(SAFEARRAYBOUND) == ::zelplatform::automation_layout::kArrayBound, "SAFEARRAYBOUND");           \
    ZEL_ASSERT_FIELD(SAFEARRAYBOUND, cElements, ::zelplatform::automation_layout::kBoundElements);                      \
    ZEL_ASSERT_FIELD(SAFEARRAYBOUND, lLbound, ::zelplatform::automation_layout::kBoundLower);                           \
    static_assert(sizeof(SAFEARRAY) == ::zelplatform::automation_layout::kArray, "SAFEARRAY");                          \
    ZEL_ASSERT_FIELD(SAFEARRAY, cDims, ::zelplatform::automation_layout::kArrayDims);                                   \
    ZEL_ASSERT_FIELD(SAFEARRAY, fFeatures, ::zelplatform::automation_layout::kArrayFeatures);                           \
    ZEL_ASSERT_FIELD(SAFEARRAY, cbElements, ::zelplatform::automation_layout::kArrayElementSize);                       \
    ZEL_ASSERT_FIELD(SAFEARRAY, cLocks, ::zelplatform::automation_layout::kArrayLocks);                                 \
    ZEL_ASSERT_FIELD(SAFEARRAY, pvData, ::zelplatform::automation_layout::kArrayData);                                  \
    ZEL_ASSERT_FIELD(SAFEARRAY, rgsabound, ::zelplatform::automation_layout::kArrayBounds);                             \
    static_assert(sizeof(DISPPARAMS) == ::zelplatform::automation_layout::kDispParams, "DISPPARAMS");                   \
    ZEL_ASSERT_FIELD(DISPPARAMS, rgvarg, ::zelplatform::automation_layout::kParamsArguments);                           \
    ZEL_ASSERT_FIELD(DISPPARAMS, rgdispidNamedArgs, ::zelplatform::automation_layout::kParamsNamed);                    \
    ZEL_ASSERT_FIELD(DISPPARAMS, cArgs, ::zelplatform::automation_layout::kParamsCount);                                \
    ZEL_ASSERT_FIELD(DISPPARAMS, cNamedArgs, ::zelplatform::automation_layout::kParamsNamedCount);                      \
    static_assert(sizeof(EXCEPINFO) == ::zelplatform::automation_layout::kExcepInfo, "EXCEPINFO");                      \
    ZEL_ASSERT_FIELD(EXCEPINFO, wCode, ::zelplatform::automation_layout::kExcepCode);                                   \
    ZEL_ASSERT_FIELD(EXCEPINFO, bstrSource, ::zelplatform::automation_layout::kExcepSource);                            \
    ZEL_ASSERT_FIELD(EXCEPINFO, bstrDescription, ::zelplatform::automation_layout::kExcepDescription);                  \
    ZEL_ASSERT_FIELD(EXCEPINFO, bstrHelpFile, ::zelplatform::automation_layout::kExcepHelpFile);                        \
    ZEL_ASSERT_FIELD(EXCEPINFO, dwHelpContext, ::zelplatform::automation_layout::kExcepHelpContext);                    \
    ZEL_ASSERT_FIELD(EXCEPINFO, pvReserved, ::zelplatform::automation_layout::kExcepReserved);                          \
    ZEL_ASSERT_FIELD(EXCEPINFO, pfnDeferredFillIn, ::zelplatform::automation_layout::kExcepFillIn);                     \
    ZEL_ASSERT_FIELD(EXCEPINFO, scode, ::zelplatform::automation_layout::kExcepScode);                                  \
    static_assert(VT_BSTR == ::zelplatform::automation_layout::kTypeBstr && VT_ARRAY == ::zelplatform::automation_layout::kTypeArray &&                \
                      VT_BYREF == ::zelplatform::automation_layout::kTypeByRef,                                         \
                  "the numbers both sides spell")
