#pragma once

// A kernel handle closed at the end of its owner's scope. An invalid
// handle (what CreateFileW answers on failure) is held as none.

#include <windows.h>

namespace zelplatform {

class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE h) { reset(h); }
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE get() const { return h_; }
    // For calls that fill a handle in; the slot must be empty.
    HANDLE* out() { return &h_; }
    void reset(HANDLE h = nullptr) {
        if (h_)
            CloseHandle(h_);
        h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HANDLE h_ = nullptr;
};

}  // namespace zelplatform
