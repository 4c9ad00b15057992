#pragma once

namespace ZELCore {

// Owns a temporary heap block, a single object or an array, and deletes it
// on destruction. Not copyable: one block has one owner.
template <typename T>
class ZELPointer {
public:
    explicit ZELPointer(T* pointer = nullptr, bool isArray = false)
        : m_pointer(pointer), m_isArray(isArray) {}
    ZELPointer(const ZELPointer&) = delete;
    ZELPointer& operator=(const ZELPointer&) = delete;
    virtual ~ZELPointer() { destroy(); }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    T& operator[](unsigned long index) const { return m_pointer[index]; }

    // Gives up ownership and answers the block.
    T* release() {
        T* pointer = m_pointer;
        m_pointer = nullptr;
        return pointer;
    }

    void reset(T* pointer, bool isArray) {
        if (pointer != m_pointer)
            destroy();
        m_pointer = pointer;
        m_isArray = isArray;
    }

private:
    void destroy() {
        if (m_isArray)
            delete[] m_pointer;
        else
            delete m_pointer;
        m_pointer = nullptr;
    }

    T* m_pointer;
    bool m_isArray;
};

} // namespace ZELCore
