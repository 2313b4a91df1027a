// Owners for Win32 handles: each handle has exactly one owner, which frees it in its
// destructor. Owners move but never copy (a copy would free the handle twice).
// COM interfaces are owned through WRL's Microsoft::WRL::ComPtr, not here.
#pragma once

#include <windows.h>

#include <utility>

namespace qln {

// Traits: Invalid() is the "no handle" value, Close() frees a valid handle.
template <class T, class Traits>
class UniqueHandle {
public:
    UniqueHandle() noexcept : m_handle(Traits::Invalid()) {}
    explicit UniqueHandle(T handle) noexcept : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    T get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != Traits::Invalid(); }

    // Gives the handle up without freeing it.
    T release() noexcept { return std::exchange(m_handle, Traits::Invalid()); }
    // Frees the held handle (if any) and takes the new one.
    void reset(T handle = Traits::Invalid()) noexcept {
        T old = std::exchange(m_handle, handle);
        if (old != Traits::Invalid()) Traits::Close(old);
    }
    // For out-parameters: frees the held handle and returns where to write the new one.
    T* put() noexcept {
        reset();
        return &m_handle;
    }

private:
    T m_handle;
};

namespace handle_traits {
template <class T>
struct Gdi {
    static T Invalid() noexcept { return nullptr; }
    static void Close(T h) noexcept { DeleteObject(h); }
};
struct MemoryDC {
    static HDC Invalid() noexcept { return nullptr; }
    static void Close(HDC h) noexcept { DeleteDC(h); }
};
struct Key {
    static HKEY Invalid() noexcept { return nullptr; }
    static void Close(HKEY h) noexcept { RegCloseKey(h); }
};
struct Kernel {
    static HANDLE Invalid() noexcept { return nullptr; }
    static void Close(HANDLE h) noexcept { CloseHandle(h); }
};
struct File {
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) noexcept { CloseHandle(h); }
};
struct Find {
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) noexcept { FindClose(h); }
};
struct Menu {
    static HMENU Invalid() noexcept { return nullptr; }
    static void Close(HMENU h) noexcept { DestroyMenu(h); }
};
struct Icon {
    static HICON Invalid() noexcept { return nullptr; }
    static void Close(HICON h) noexcept { DestroyIcon(h); }
};
struct Module {
    static HMODULE Invalid() noexcept { return nullptr; }
    static void Close(HMODULE h) noexcept { FreeLibrary(h); }
};
struct Hook {
    static HHOOK Invalid() noexcept { return nullptr; }
    static void Close(HHOOK h) noexcept { UnhookWindowsHookEx(h); }
};
}  // namespace handle_traits

// A GDI object must not be selected into a DC when its owner frees it: hold a
// SelectedObject for the selection, declared after the object's owner.
using UniqueBitmap = UniqueHandle<HBITMAP, handle_traits::Gdi<HBITMAP>>;
using UniqueFont = UniqueHandle<HFONT, handle_traits::Gdi<HFONT>>;
using UniqueBrush = UniqueHandle<HBRUSH, handle_traits::Gdi<HBRUSH>>;
using UniquePen = UniqueHandle<HPEN, handle_traits::Gdi<HPEN>>;
using UniqueRegion = UniqueHandle<HRGN, handle_traits::Gdi<HRGN>>;
using UniqueMemoryDC = UniqueHandle<HDC, handle_traits::MemoryDC>;  // CreateCompatibleDC / CreateDC
using UniqueKey = UniqueHandle<HKEY, handle_traits::Key>;
using UniqueKernelHandle = UniqueHandle<HANDLE, handle_traits::Kernel>;  // events, mutexes, threads, processes
using UniqueFile = UniqueHandle<HANDLE, handle_traits::File>;  // CreateFile (fails with INVALID_HANDLE_VALUE)
using UniqueFind = UniqueHandle<HANDLE, handle_traits::Find>;  // FindFirstFile (fails with INVALID_HANDLE_VALUE)
using UniqueMenu = UniqueHandle<HMENU, handle_traits::Menu>;
using UniqueIcon = UniqueHandle<HICON, handle_traits::Icon>;
using UniqueModule = UniqueHandle<HMODULE, handle_traits::Module>;
using UniqueHook = UniqueHandle<HHOOK, handle_traits::Hook>;  // SetWindowsHookEx

// A window's DC from GetDC (or the screen's, for a null window), released on scope exit.
class WindowDC {
public:
    explicit WindowDC(HWND window) noexcept : m_window(window), m_dc(GetDC(window)) {}
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC() {
        if (m_dc) ReleaseDC(m_window, m_dc);
    }
    HDC get() const noexcept { return m_dc; }
    explicit operator bool() const noexcept { return m_dc != nullptr; }

private:
    HWND m_window;
    HDC m_dc;
};

// BeginPaint / EndPaint as one scope.
class PaintScope {
public:
    explicit PaintScope(HWND window) noexcept : m_window(window) { BeginPaint(window, &m_ps); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { EndPaint(m_window, &m_ps); }
    HDC dc() const noexcept { return m_ps.hdc; }
    const PAINTSTRUCT& info() const noexcept { return m_ps; }

private:
    HWND m_window;
    PAINTSTRUCT m_ps{};
};

// Selects an object into a DC and puts the previous one back on scope exit, so the
// object can be freed afterwards (a selected object cannot be deleted).
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept
        : m_dc(dc), m_previous(dc && object ? SelectObject(dc, object) : nullptr) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (m_previous) SelectObject(m_dc, m_previous);
    }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

}  // namespace qln
