/*
 * Collects the addresses of elements in a growing array and walks them through the ZELIterator
 * interface. An index of -1 marks both an empty list and a finished walk; next stops there, and
 * get throws. The destructor frees the array but leaves the elements alone.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELException.h"
#include "zelcore/ZELIterator.h"
#include "zelcore/ZELTemplateName.h"

namespace ZELCore {

// An iterator over elements that live elsewhere: it keeps their addresses,
// in the order added. Each element must outlive the iterator.
template <typename T>
class ZELBasicIteratorImpl : public ZELIterator<T>, public ZELCoreMemory {
public:
    static constexpr uint32_t kGrowth = 16;

    ZELBasicIteratorImpl() = default;
    ZELBasicIteratorImpl(const ZELBasicIteratorImpl&) = delete;
    ZELBasicIteratorImpl& operator=(const ZELBasicIteratorImpl&) = delete;
    ~ZELBasicIteratorImpl() override { delete[] m_elements; }

    void reset() override { m_index = m_count ? 0 : -1; }
    bool valid() override { return m_index != -1; }
    // Once the end is reached, further calls keep answering false until a reset or an add.
    bool next() override {
        if (m_index != -1 && ++m_index >= int64_t(m_count))
            m_index = -1;
        return valid();
    }
    T& get() override {
        if (m_index == -1)
            ZEL_THROW(ZELDoesNotExistException, u"No element",
                      ZEL_TEMPLATE_OPERATION("ZELCore::ZELBasicIteratorImpl", "get", "T"));
        return *m_elements[m_index];
    }

    virtual void add(T& element) {
        if (m_count == m_capacity) {
            // Capacities run 16, 32, 64 and so on. The sum is done in 64 bits so that a size
            // beyond 32 bits fails cleanly instead of wrapping.
            uint64_t grown = uint64_t(m_capacity) + kGrowth;
            if (2 * uint64_t(m_capacity) > grown)
                grown = 2 * uint64_t(m_capacity);
            T** elements = grown <= UINT32_MAX ? new (std::nothrow) T*[grown] : nullptr;
            if (!elements)
                ZEL_THROW(ZELMemoryException, u"Failed to allocate buffer",
                          ZEL_TEMPLATE_OPERATION("ZELCore::ZELBasicIteratorImpl", "add", "T"));
            if (m_count)
                std::memcpy(elements, m_elements, sizeof(T*) * m_count);
            delete[] m_elements;
            m_elements = elements;
            m_capacity = static_cast<uint32_t>(grown);
        }
        m_elements[m_count++] = &element;
        // The first add makes the iterator valid without a reset. An add after a finished walk
        // puts it back on the first element.
        if (m_index == -1)
            m_index = 0;
    }

    uint32_t count() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }

private:
    T** m_elements = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    int64_t m_index = -1;
};

} // namespace ZELCore
