// The skins installer's growable array: elements stored by value in one heap block that
// grows by one element per append. Owned pointers inside the elements are freed by the
// array's owner.
#pragma once

#include "XUIArray.h"

#include <cstdlib>
#include <cstring>

template <class T>
class CTArray {
public:
    explicit CTArray(xui::ReallocFunction reallocate = std::realloc) : m_reallocate(reallocate) {}
    virtual ~CTArray() { std::free(m_items); }
    CTArray(const CTArray&) = delete;
    CTArray& operator=(const CTArray&) = delete;

    int GetCount() const { return m_count; }
    T& operator[](int index) { return m_items[index]; }
    const T& operator[](int index) const { return m_items[index]; }

    // False when the block cannot grow; the elements stay as they were.
    bool Add(const T& item) {
        if (!xui::GrowByOne(&m_items, m_count, m_reallocate)) return false;
        std::memcpy(static_cast<void*>(&m_items[m_count]), &item, sizeof(T));
        ++m_count;
        return true;
    }
    void Clear() {
        std::free(m_items);
        m_items = nullptr;
        m_count = 0;
    }

private:
    xui::ReallocFunction m_reallocate;
    T* m_items = nullptr;
    int m_count = 0;
};
