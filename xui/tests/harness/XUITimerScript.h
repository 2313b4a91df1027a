// Drives a modal XUI dialog from inside its own message loop: steps run one per tick of
// a thread timer, which the dialog's loop dispatches. A step returns true when it is done
// and the next one may run; a step that waits longer than the limit ends the dialog with
// kStuck, and Where() names it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "XUIDialog.h"

namespace xuitest {

class TimerScript {
public:
    using Step = std::function<bool()>;
    static const INT_PTR kStuck = 99;

    explicit TimerScript(DWORD limitMs = 30000) : m_limitMs(limitMs) {}
    ~TimerScript() { Stop(); }
    TimerScript(const TimerScript&) = delete;
    TimerScript& operator=(const TimerScript&) = delete;

    void Add(const char* name, Step step) { m_steps.push_back({name, std::move(step)}); }

    // Runs the dialog modally with the steps; its result.
    INT_PTR Run(CXUIDialog* dialog, HWND parent = nullptr) {
        s_current = this;
        m_dialog = dialog;
        m_next = 0;
        m_since = GetTickCount64();
        m_timer = SetTimer(nullptr, 0, 25, &TimerScript::Tick);
        const INT_PTR result = dialog->DoModal(parent);
        Stop();
        return result;
    }
    // Runs body, which shows a modal dialog of its own (a program's entry function), with
    // the steps; a stuck step ends the dialog that `current` names at that time.
    INT_PTR RunAround(const std::function<INT_PTR()>& body, std::function<CXUIDialog*()> current) {
        s_current = this;
        m_dialog = nullptr;
        m_current = std::move(current);
        m_next = 0;
        m_since = GetTickCount64();
        m_timer = SetTimer(nullptr, 0, 25, &TimerScript::Tick);
        const INT_PTR result = body();
        Stop();
        return result;
    }
    bool Finished() const { return m_next == m_steps.size(); }
    std::string Where() const { return m_next < m_steps.size() ? m_steps[m_next].first : "all done"; }

private:
    void Stop() {
        if (m_timer) KillTimer(nullptr, m_timer);
        m_timer = 0;
        if (s_current == this) s_current = nullptr;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        TimerScript* self = s_current;
        // A step that pumps messages must not run the next step inside itself.
        if (!self || self->m_running || self->Finished()) return;
        self->m_running = true;
        if (self->m_steps[self->m_next].second()) {
            ++self->m_next;
            self->m_since = GetTickCount64();
        } else if (GetTickCount64() - self->m_since > self->m_limitMs) {
            self->Stop();
            CXUIDialog* dialog = self->m_dialog ? self->m_dialog : (self->m_current ? self->m_current() : nullptr);
            if (dialog) dialog->EndWith(kStuck);
        }
        self->m_running = false;
    }

    static inline TimerScript* s_current = nullptr;
    DWORD m_limitMs;
    std::vector<std::pair<std::string, Step>> m_steps;
    size_t m_next = 0;
    ULONGLONG m_since = 0;
    UINT_PTR m_timer = 0;
    bool m_running = false;
    CXUIDialog* m_dialog = nullptr;
    std::function<CXUIDialog*()> m_current;
};

}  // namespace xuitest
