// An owned COM interface reference: released once, never copied by accident.
#pragma once

#include <unknwn.h>

namespace qlnhost {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }

    // Takes over a reference the caller owns.
    static ComPtr Adopt(T* p) {
        ComPtr result;
        result.m_p = p;
        return result;
    }
    // Asks any interface for this one; empty when it is not offered.
    static ComPtr From(IUnknown* source, REFIID iid) {
        ComPtr result;
        if (source) source->QueryInterface(iid, reinterpret_cast<void**>(&result.m_p));
        return result;
    }

    void Reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T** Receive() {
        Reset();
        return &m_p;
    }

private:
    T* m_p = nullptr;
};

}  // namespace qlnhost
