// Reaches a modal dialog that code under test opens by itself (the exit-host dialog inside
// the host guard, the program's windows inside its run): a thread timer, which the
// dialog's own loop dispatches, hands the window of that caption, once shown, to a step
// until the step says it is done.
#pragma once

#include <windows.h>

#include <cwchar>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

class ThreadDialogDriver {
public:
    using Step = std::function<bool(HWND dialog)>;
    ThreadDialogDriver(const wchar_t* caption, Step step) : m_caption(caption), m_step(std::move(step)) {
        s_current = this;
        m_timer = SetTimer(nullptr, 0, 25, &ThreadDialogDriver::Tick);
    }
    ~ThreadDialogDriver() {
        KillTimer(nullptr, m_timer);
        if (s_current == this) s_current = nullptr;
    }
    ThreadDialogDriver(const ThreadDialogDriver&) = delete;
    ThreadDialogDriver& operator=(const ThreadDialogDriver&) = delete;

    bool Shown() const { return m_shown; }
    bool Done() const { return m_done; }

    // The shown top-level window of this thread with the caption, or null.
    static HWND Find(const wchar_t* caption) {
        Search search = {caption, nullptr};
        EnumThreadWindows(GetCurrentThreadId(), FindShown, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // The child window with the text (a button's or check box's label), or null.
    static HWND Child(HWND dialog, const wchar_t* text) {
        Search search = {text, nullptr};
        EnumChildWindows(dialog, FindText, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    static void Click(HWND dialog, const wchar_t* text) {
        HWND button = Child(dialog, text);
        ASSERT_TRUE(button) << "no child with its text";
        SendMessageW(button, BM_CLICK, 0, 0);
    }

private:
    struct Search {
        const wchar_t* text;
        HWND found;
    };
    static BOOL CALLBACK FindText(HWND window, LPARAM context) {
        auto* search = reinterpret_cast<Search*>(context);
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        if (wcscmp(text, search->text) != 0) return TRUE;
        search->found = window;
        return FALSE;
    }
    static BOOL CALLBACK FindShown(HWND window, LPARAM context) {
        return IsWindowVisible(window) ? FindText(window, context) : TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ThreadDialogDriver* self = s_current;
        if (!self || self->m_done || self->m_busy) return;
        HWND dialog = Find(self->m_caption.c_str());
        if (!dialog) return;
        self->m_shown = true;
        self->m_busy = true;  // a step that pumps messages must not run itself again
        self->m_done = self->m_step(dialog);
        self->m_busy = false;
    }

    static inline ThreadDialogDriver* s_current = nullptr;
    std::wstring m_caption;
    Step m_step;
    UINT_PTR m_timer = 0;
    bool m_shown = false, m_done = false, m_busy = false;
};
