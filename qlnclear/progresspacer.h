// Lets a worker show its progress at a steady rate instead of on every step: each
// update shown from the worker is a message to the window's thread, which would cost
// more than the step itself.
#pragma once

#include <windows.h>

class CProgressPacer {
public:
    explicit CProgressPacer(DWORD intervalMs) : m_interval(intervalMs) {}

    // The figures were just shown: the next showing is due an interval from now.
    void Shown(DWORD now) { m_last = now; }

    // True, and the interval starts again, when the last showing is at least an interval
    // ago. Tick counts wrap after 49.7 days; the unsigned difference stays right.
    bool Due(DWORD now) {
        if (now - m_last < m_interval) return false;
        m_last = now;
        return true;
    }

private:
    DWORD m_interval;
    DWORD m_last = 0;
};
