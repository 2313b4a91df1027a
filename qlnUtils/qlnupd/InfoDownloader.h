// The catalogue check: downloads "update.xml" and the component icons from the download
// server on a worker thread, parses the catalogue and keeps the components that can be
// installed or updated. Reports events 12 to 15 through the callback on the worker thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ComponentLists.h"
#include "FileDownload.h"
#include "Updater.h"
#include "WorkerThread.h"

class CInfoDownloader {
public:
    // Bounds of the transfers; a catalogue or icon past them fails.
    struct Bounds {
        uint64_t catalogueBytes = 16 * 1024 * 1024;
        DWORD catalogueMilliseconds = 2 * 60 * 1000;
        uint64_t iconBytes = 1024 * 1024;
        DWORD iconMilliseconds = 30 * 1000;
        size_t catalogueItems = kMostCatalogueItems;  // entries; a catalogue with more is refused
    };

    // callback may be null.
    CInfoDownloader(IUpdaterCallBack* callback, const UpdaterPlace& place);
    // Stops and joins a running check.
    ~CInfoDownloader();
    CInfoDownloader(const CInfoDownloader&) = delete;
    CInfoDownloader& operator=(const CInfoDownloader&) = delete;

    // Runs the check on a new worker thread, after joining the previous one.
    bool Start();
    // Waits for the worker; messages sent to the caller's windows are answered meanwhile.
    void Join();
    // Stops the running check at its next step; the running transfer ends at once.
    void Cancel();
    // The check on the calling thread.
    void Run();
    // Parses the local "updates\update.xml" without downloading.
    bool ParseLocal();

    // Read only after the worker has been joined or event 15 has arrived.
    const ComponentArray& Components() const { return m_components; }

    // Scheme, host and port of the server; the download server's address by default.
    void SetServer(const std::wstring& address) { m_server = address; }
    Bounds bounds;

private:
    static unsigned __stdcall ThreadMain(void* self);
    void Report(unsigned type, int a, const wchar_t* text);

    IUpdaterCallBack* m_callback;
    UpdaterPlace m_place;
    std::wstring m_server;
    std::atomic<bool> m_cancel{false};
    ComponentArray m_components;
    std::unique_ptr<CFileDownload> m_reader;
    CWorkerThread m_worker;
};

// Event 14's message for a catalogue that arrived empty.
constexpr wchar_t kEmptyCatalogueText[] = L"The server sent an empty list of components.";
// Event 14's message for an answer that does not read as a catalogue.
constexpr wchar_t kNotACatalogueText[] =
    L"The server's answer was not a list of components. The last list was kept.";
// Event 14's message for a catalogue with more entries than mostItems.
std::wstring TooLargeCatalogueText(size_t mostItems);
