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

static_assert(sizeof(void*) == 8, "the Windows build is 64-bit only");

struct Field {
    std::size_t offset;
    std::size_t size;
};

// Scalars.
constexpr std::size_t kResult = 4;     // HRESULT, SCODE
constexpr std::size_t kNumber = 4;     // ULONG, LONG, DWORD, UINT, DISPID, LCID
constexpr std::size_t kCharacter = 2;  // OLECHAR
constexpr std::size_t kShort = 2;      // VARTYPE, VARIANT_BOOL, WORD

// GUID.
constexpr std::size_t kGuid = 16;
constexpr Field kGuidData1 = {0, 4}, kGuidData2 = {4, 2}, kGuidData3 = {6, 2}, kGuidData4 = {8, 8};

// An interface is one pointer to its table of functions.
constexpr std::size_t kInterface = 8;

// VARIANT: the tag, three reserved words, then the value, whose widest
// member is a record (two pointers).
constexpr std::size_t kVariant = 24;
constexpr Field kVariantType = {0, 2}, kVariantValue = {8, 8}, kVariantRecord = {8, 8}, kVariantRecordInfo = {16, 8};

// SAFEARRAYBOUND and SAFEARRAY (one bound declared; more follow it).
constexpr std::size_t kArrayBound = 8;
constexpr Field kBoundElements = {0, 4}, kBoundLower = {4, 4};
constexpr std::size_t kArray = 32;
constexpr Field kArrayDims = {0, 2}, kArrayFeatures = {2, 2}, kArrayElementSize = {4, 4}, kArrayLocks = {8, 4},
                kArrayData = {16, 8}, kArrayBounds = {24, 8};

// DISPPARAMS.
constexpr std::size_t kDispParams = 24;
constexpr Field kParamsArguments = {0, 8}, kParamsNamed = {8, 8}, kParamsCount = {16, 4},
                kParamsNamedCount = {20, 4};

// EXCEPINFO.
constexpr std::size_t kExcepInfo = 64;
constexpr Field kExcepCode = {0, 2}, kExcepSource = {8, 8}, kExcepDescription = {16, 8}, kExcepHelpFile = {24, 8},
                kExcepHelpContext = {32, 4}, kExcepReserved = {40, 8}, kExcepFillIn = {48, 8},
                kExcepScode = {56, 4};

// Numbers both sides spell.
constexpr std::uint32_t kContextAll = 0x17;
constexpr std::uint32_t kContextLocalServer = 0x4;
constexpr std::int32_t kUnavailable = std::int32_t(0x800401E3u);     // MK_E_UNAVAILABLE
constexpr std::int32_t kClassNotRegistered = std::int32_t(0x80040154u);  // REGDB_E_CLASSNOTREG
constexpr std::uint16_t kTypeBstr = 8, kTypeArray = 0x2000, kTypeByRef = 0x4000;

}  // namespace automation_layout
}  // namespace zelplatform

// Asserts that `Type::member` sits where `figure` says.
#define ZEL_ASSERT_FIELD(Type, member, figure)                                   \
    static_assert(offsetof(Type, member) == (figure).offset &&                  \
                      sizeof(std::declval<Type&>().member) == (figure).size,    \
                  #Type "::" #member " is where the other side has it")
