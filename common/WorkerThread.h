// One worker thread owned by a window's object: started, asked whether it still runs,
// and joined without stalling the window thread it may be sending messages to.
#pragma once

#include <windows.h>

class CWorkerThread {
public:
    typedef unsigned(__stdcall* Procedure)(void* parameter);

    CWorkerThread() = default;
    ~CWorkerThread() { Join(); }
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Joins any previous thread first, so two never run at once. False when none started.
    bool Start(Procedure procedure, void* parameter);
    // True while a started thread has not ended.
    bool IsRunning() const;
    // Waits for the thread to end and closes its handle. Messages sent to this thread's
    // windows are answered meanwhile: the worker may be blocked in SendMessage to them.
    void Join();

private:
    HANDLE m_thread = nullptr;
};
