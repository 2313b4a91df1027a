#include "WorkerThread.h"

#include <process.h>

bool CWorkerThread::Start(Procedure procedure, void* parameter) {
    Join();
    m_thread = (HANDLE)_beginthreadex(nullptr, 0, procedure, parameter, 0, nullptr);
    return m_thread != nullptr;
}

bool CWorkerThread::IsRunning() const {
    return m_thread && WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT;
}

void CWorkerThread::Join() {
    if (!m_thread) return;
    // Only sent messages are handled here, so no input is dispatched into the caller.
    for (;;) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (MsgWaitForMultipleObjects(1, &m_thread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0 + 1) break;
    }
    CloseHandle(m_thread);
    m_thread = nullptr;
}
