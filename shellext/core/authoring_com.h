#pragma once

// Owning holders for automation objects, strings and values, and a late
// bound call through IDispatch::Invoke, for the authoring routes.

#include "zelplatform/shell_interfaces.h"
#include "zelplatform/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZELShell {

// Holds one reference to an interface.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Where a call puts a new reference; the old one is released first.
    T** put() {
        reset();
        return &p_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// Owns one BSTR.
class OwnedString {
public:
    OwnedString() = default;
    explicit OwnedString(const std::u16string& text);
    OwnedString(const OwnedString&) = delete;
    OwnedString& operator=(const OwnedString&) = delete;
    ~OwnedString();

    BSTR get() const { return text_; }
    BSTR* put();
    std::u16string text() const;

private:
    BSTR text_ = nullptr;
};

// Owns one VARIANT.
class OwnedVariant {
public:
    OwnedVariant();
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;
    ~OwnedVariant();

    static OwnedVariant text(const std::u16string& value);
    static OwnedVariant boolean(bool value);
    static OwnedVariant int32(int32_t value);
    // A left-out optional argument.
    static OwnedVariant missing();

    OwnedVariant(OwnedVariant&& other) noexcept;

    VARIANT& get() { return value_; }
    const VARIANT& get() const { return value_; }
    VARIANT* put();

private:
    VARIANT value_;
};

// Calls a member by dispatch identifier with the arguments in their
// natural order (they are handed over last first); a property put names
// its value as such. `result` may be null.
HRESULT DispatchCall(IDispatch* target, DISPID member, WORD kind, std::vector<OwnedVariant>& arguments,
                     VARIANT* result);

}  // namespace ZELShell
