// Automation's values and object tables in their binary form.

#include <gtest/gtest.h>

#include "zelplatform/automation.h"
#include "zelplatform/shell_interfaces.h"
#include "zelplatform/variant.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace zelplatform;

// A VARIANT is an 8-byte head followed by a union whose widest member is two pointers, which gives
// 8 + 16 = 24 bytes on 64-bit and 8 + 8 = 16 on 32-bit. In DISPPARAMS two pointers come before
// cArgs.
TEST(Automation, ValuesHaveThePeersLayout) {
    EXPECT_EQ(sizeof(VARIANT), sizeof(void*) == 8 ? 24u : 16u);
    EXPECT_EQ(offsetof(VARIANT, lVal), 8u);
    EXPECT_EQ(offsetof(DISPPARAMS, cArgs), 2 * sizeof(void*));
    BSTR text = SysAllocString(u"plan");
    ASSERT_NE(text, nullptr);
    uint32_t bytes = 0;
    // A BSTR points at its first character, and its byte count sits in the four bytes before that.
    // Four characters of two bytes each make 8, with the terminator left out of the count.
    std::memcpy(&bytes, reinterpret_cast<char*>(text) - 4, 4);
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(text[4], 0);
    EXPECT_EQ(SysStringLen(text), 4u);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(text);
}

TEST(Automation, StringArraysKeepTheirOwnCopies) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
    ASSERT_NE(array, nullptr);
    VARTYPE type = 0;
    EXPECT_EQ(SafeArrayGetVartype(array, &type), S_OK);
    EXPECT_EQ(type, VT_BSTR);
    EXPECT_EQ(array->fFeatures & FADF_BSTR, FADF_BSTR);
    BSTR name = SysAllocString(u"Sheet1");
    LONG i = 1;
    EXPECT_EQ(SafeArrayPutElement(array, &i, name), S_OK);
    SysFreeString(name);  // the array holds its own
    BSTR back = nullptr;
    EXPECT_EQ(SafeArrayGetElement(array, &i, &back), S_OK);
    EXPECT_EQ(std::u16string(back, SysStringLen(back)), u"Sheet1");
    SysFreeString(back);
    // The vector starts at 0 and has two elements, so 2 is the first index past the end and -1 the
    // last one before the start.
    i = 2;
    EXPECT_EQ(SafeArrayPutElement(array, &i, nullptr), DISP_E_BADINDEX);
    i = -1;
    EXPECT_EQ(SafeArrayGetElement(array, &i, &back), DISP_E_BADINDEX);

    VARIANT holder, copy;
    VariantInit(&holder);
    VariantInit(&copy);
    holder.vt = VT_ARRAY | VT_BSTR;
    // From here the VARIANT owns the array. VariantClear destroys it, so a separate
    // SafeArrayDestroy would free it twice.
    holder.parray = array;
    ASSERT_EQ(VariantCopy(&copy, &holder), S_OK);
    EXPECT_NE(copy.parray, array);
    EXPECT_EQ(VariantClear(&holder), S_OK);
    // Reading after the original was cleared shows that the copy has strings of its own, not just
    // another array pointer.
    i = 1;
    EXPECT_EQ(SafeArrayGetElement(copy.parray, &i, &back), S_OK);
    EXPECT_EQ(std::u16string(back, SysStringLen(back)), u"Sheet1");
    SysFreeString(back);
    VariantClear(&copy);
}

TEST(Automation, ArraysCheckEveryDimensionsBounds) {
    const SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, -1}};  // rows 1..2, columns -1..1
    SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(array, nullptr);
    LONG low = 0, high = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &high), S_OK);
    EXPECT_EQ(low, -1);
    EXPECT_EQ(high, 1);
    // These are the highest row and column, so the element is the last of 2 * 3 = 6, at offset 5.
    const LONG at[2] = {2, 1};
    const int32_t value = 42;
    EXPECT_EQ(SafeArrayPutElement(array, at, &value), S_OK);
    EXPECT_EQ(static_cast<int32_t*>(array->pvData)[5], 42);  // the last dimension varies fastest
    const LONG outside[2] = {3, 0};
    EXPECT_EQ(SafeArrayPutElement(array, outside, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(array, 3, &low), DISP_E_BADINDEX);
    SafeArrayDestroy(array);
    // The element count alone nearly fills 64 bits, so multiplying by the size of a VARIANT
    // overflows. Creation has to fail instead of allocating a wrapped, far too small block.
    const SAFEARRAYBOUND huge[2] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, bounds), nullptr);
}

// An object that counts its references.
struct Counted : IUnknown {
    int references = 1;
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++references); }
    // Reaching zero deletes nothing, because the test keeps the object on the stack and reads the
    // count afterwards.
    ULONG Release() override { return ULONG(--references); }
};

constexpr CLSID kClass = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};

TEST(Automation, RunningObjectsAreFoundUntilRevoked) {
    IUnknown* found = nullptr;
    EXPECT_EQ(GetActiveObject(kClass, nullptr, &found), MK_E_UNAVAILABLE);
    Counted object;
    DWORD token = 0;
    ASSERT_EQ(RegisterActiveObject(&object, kClass, 0, &token), S_OK);
    // One reference is the test's own and the other belongs to the table. GetActiveObject adds a
    // third for its caller, which must be released for the count to return to 1 after the
    // revocation.
    EXPECT_EQ(object.references, 2);
    ASSERT_EQ(GetActiveObject(kClass, nullptr, &found), S_OK);
    EXPECT_EQ(found, &object);
    found->Release();
    EXPECT_EQ(RevokeActiveObject(token, nullptr), S_OK);
    EXPECT_EQ(object.references, 1);
    EXPECT_EQ(GetActiveObject(kClass, nullptr, &found), MK_E_UNAVAILABLE);
    EXPECT_EQ(RevokeActiveObject(token, nullptr), E_INVALIDARG);
}

TEST(Automation, UnknownClassesAreNotRegistered) {
    // A non-null start value makes the final check meaningful: the failing call itself must have
    // written the null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

}  // namespace
