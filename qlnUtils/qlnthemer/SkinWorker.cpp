/*
 * Runs one scan or install on a worker thread and carries its reports to a window. Start waits for
 * any earlier thread, stores the job's inputs in members, then starts Run, which reads them and
 * ends with JobEnded. The receiver keeps the latest report under a lock and posts a message that
 * carries no data. Take copies the report and re-arms posting, so at most one notice is waiting at
 * a time.
 */
#include "SkinWorker.h"

bool CSkinJobWorker::Start(Mode mode, const std::wstring& package, const std::wstring& tempFolder,
                           const UnzipLimits& limits) {
    // Joining first means the previous Run no longer reads the members overwritten below.
    m_thread.Join();
    m_mode = mode;
    m_package = package;
    m_tempFolder = tempFolder;
    // Cleared so that a Cancel aimed at the previous job does not stop this one.
    m_cancel = 0;
    m_control.limits = limits;
    m_control.cancel = &m_cancel;
    return m_thread.Start(&CSkinJobWorker::Run, this);
}

unsigned __stdcall CSkinJobWorker::Run(void* parameter) {
    auto* self = static_cast<CSkinJobWorker*>(parameter);
    // An empty package name is passed on as null.
    const wchar_t* package = self->m_package.empty() ? nullptr : self->m_package.c_str();
    const SkinJobEnd end = self->m_mode == kScan
                               ? ScanPackage(package, self->m_types, self->m_items, self->m_receiver, self->m_tempFolder,
                                             self->m_control)
                               : InstallSkins(package, self->m_items, self->m_receiver, self->m_control);
    // Reported from the worker thread after the job returns, so the end is always the last report.
    self->m_receiver->JobEnded(end);
    return 0;
}

CPostingJobReceiver::CPostingJobReceiver(HWND window, UINT message) : m_window(window), m_message(message) {
    InitializeCriticalSection(&m_lock);
}

CPostingJobReceiver::~CPostingJobReceiver() { DeleteCriticalSection(&m_lock); }

void CPostingJobReceiver::Reset() {
    EnterCriticalSection(&m_lock);
    m_state = State();
    LeaveCriticalSection(&m_lock);
}

CPostingJobReceiver::State CPostingJobReceiver::Take() {
    EnterCriticalSection(&m_lock);
    State state = m_state;
    m_noticeWaiting = false;
    // Reports arriving within kNoticeSpacingMs after this are held back: taken at tick 1000, an
    // entry at 1030 posts nothing, and one at 1060 posts.
    m_lastTaken = GetTickCount64();
    LeaveCriticalSection(&m_lock);
    return state;
}

void CPostingJobReceiver::Notify(bool now) {
    // An end report skips the spacing but not a notice that is already waiting; the Take for that
    // notice sees ended. A failed post leaves m_noticeWaiting false, so the next report tries
    // again.
    if (m_noticeWaiting || (!now && GetTickCount64() - m_lastTaken < kNoticeSpacingMs)) return;
    // A notice carries no data, so one lost with a closed window loses nothing.
    m_noticeWaiting = PostMessageW(m_window, m_message, 0, 0) != FALSE;
}

void CPostingJobReceiver::JobStarted(int entryCount) {
    EnterCriticalSection(&m_lock);
    m_state.entryCount = entryCount;
    // -1 means no entry has been looked at yet.
    m_state.entry = -1;
    Notify();
    LeaveCriticalSection(&m_lock);
}

void CPostingJobReceiver::JobEntry(int index, const wchar_t* entryName) {
    EnterCriticalSection(&m_lock);
    m_state.entry = index;
    m_state.entryName = entryName ? entryName : L"";
    Notify();
    LeaveCriticalSection(&m_lock);
}

void CPostingJobReceiver::JobEnded(SkinJobEnd end) {
    EnterCriticalSection(&m_lock);
    m_state.ended = true;
    m_state.end = end;
    Notify(true);
    LeaveCriticalSection(&m_lock);
}
