/*
 * Runs the catalogue check on a worker thread that has COM initialised. The check loads the
 * settings, applies the proxy to the reader and downloads update.xml into a temporary file in the
 * updates folder. It parses that file before moving it over the old catalogue, then fetches each
 * missing icon under smaller bounds. Progress goes to the optional callback. Cancel sets a flag
 * that is checked between steps and also stops the reader's current transfer.
 */
#include "InfoDownloader.h"

#include <objbase.h>

#include "ComponentLists.h"
#include "DownloadServer.h"
#include "ProgramPaths.h"
#include "UpdaterSettings.h"

namespace {

// Same code CHttpReader gives for Cancel, so a cancel before the catalogue fetch reports like one
// during it.
constexpr int kCurlAbortedByCallback = 42;

void ApplyProxy(CHttpReader& reader, const UpdaterSettings& settings) {
    reader.SetProxy(settings.ReaderProxyMode(), settings.server.c_str(), settings.port, settings.login.c_str(),
                    settings.password.c_str());
}

}  // namespace

std::wstring TooLargeCatalogueText(size_t mostItems) {
    return L"The server sent a list of more than " + std::to_wstring(mostItems) + L" components; it was not used.";
}

CInfoDownloader::CInfoDownloader(IUpdaterCallBack* callback, const UpdaterPlace& place)
    : m_callback(callback), m_place(place), m_server(DownloadServerAddress(place.programFolder)),
      m_reader(CHttpReader::Create<CFileDownload>()) {}

// Cancel first, so the destructor waits only for the running step to stop, not for a whole
// download.
CInfoDownloader::~CInfoDownloader() {
    Cancel();
    m_worker.Join();
}

// The flag is cleared only after the previous worker has ended, so that worker still sees its own
// cancel.
bool CInfoDownloader::Start() {
    m_worker.Join();
    m_cancel = false;
    return m_worker.Start(&CInfoDownloader::ThreadMain, this);
}

void CInfoDownloader::Join() { m_worker.Join(); }

// The flag stops the icon loop, and the reader's Cancel ends the transfer already running.
void CInfoDownloader::Cancel() {
    m_cancel = true;
    m_reader->Cancel();
}

unsigned __stdcall CInfoDownloader::ThreadMain(void* self) {
    const HRESULT com = CoInitialize(nullptr);
    static_cast<CInfoDownloader*>(self)->Run();
    // CoUninitialize is balanced with every successful CoInitialize, S_FALSE included.
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void CInfoDownloader::Report(unsigned type, int a, const wchar_t* text) {
    if (m_callback) m_callback->OnUpdateEvent(type, a, nullptr, text);
}

bool CInfoDownloader::ParseLocal() {
    UpdaterSettings settings;
    settings.Load(m_place);
    return ParseCatalogue(m_place, m_place.CatalogueFile(), settings.installBeta, &m_components,
                          bounds.catalogueItems) == CatalogueRead::kRead;
}

void CInfoDownloader::Run() {
    UpdaterSettings settings;
    settings.Load(m_place);
    ApplyProxy(*m_reader, settings);
    const std::wstring updates = m_place.UpdatesFolder();
    qln::CreateFolderTree(updates);
    Report(kEventRequestingList, 0, nullptr);

    // The catalogue arrives beside the old one and replaces it in one step, so a failed
    // or empty download leaves the old one whole.
    wchar_t temporary[MAX_PATH];
    // A nonzero unique number makes the same name every run and creates no file. The delete clears
    // a leftover from an earlier run.
    if (!GetTempFileNameW(updates.c_str(), L"upd_", 1, temporary)) {
        Report(kEventListError, 0, L"The list of components cannot be stored.");
        return;
    }
    DeleteFileW(temporary);
    std::wstring errorText;
    CHttpReader::Limits limits;
    limits.maxBytes = bounds.catalogueBytes;
    limits.maxMilliseconds = bounds.catalogueMilliseconds;
    // A check cancelled before this point skips the fetch and reports the cancel code.
    const int error = m_cancel ? kCurlAbortedByCallback
                               : m_reader->Fetch(m_server + L"/install/update.xml", temporary, limits, &errorText);
    if (error) {
        Report(kEventListError, error, errorText.c_str());
        return;
    }
    if (m_reader->Written() == 0) {
        DeleteFileW(temporary);
        Report(kEventListError, 0, kEmptyCatalogueText);
        return;
    }
    // Read before it replaces the old one: a body that is no catalogue (cut short by a
    // server that closed early, compressed bytes nobody asked for) or one refused as too
    // large leaves the old catalogue and list as they were.
    ComponentArray components;
    const CatalogueRead read =
        ParseCatalogue(m_place, temporary, settings.installBeta, &components, bounds.catalogueItems);
    if (read != CatalogueRead::kRead) {
        DeleteFileW(temporary);
        Report(kEventListError, 0,
               read == CatalogueRead::kTooLarge ? TooLargeCatalogueText(bounds.catalogueItems).c_str()
                                                : kNotACatalogueText);
        return;
    }
    const std::wstring catalogue = m_place.CatalogueFile();
    // Replaces the old catalogue in one step; write-through returns only once the move reaches the
    // disk.
    if (!MoveFileExW(temporary, catalogue.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary);
        Report(kEventListError, 0, L"The list of components cannot be stored.");
        return;
    }
    // The list changes only after its file is stored, so the two agree.
    m_components = std::move(components);

    const std::wstring icons = m_place.IconsFolder();
    limits.maxBytes = bounds.iconBytes;
    limits.maxMilliseconds = bounds.iconMilliseconds;
    for (const ComponentInfo& component : m_components) {
        if (m_cancel) break;
        // Pictures are plain file names or empty (no icon).
        if (component.picture.empty()) continue;
        qln::CreateFolderTree(icons);
        const std::wstring icon = icons + component.picture;
        // Icons that exist already are never fetched again. Paths too long for the API are
        // skipped.
        if (icon.size() >= MAX_PATH || GetFileAttributesW(icon.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        Report(kEventDownloadingIcon, 0, component.name.c_str());
        // The result is ignored: a failed icon does not stop the check.
        m_reader->Fetch(m_server + L"/install/icons/" + component.picture, icon, limits, nullptr);
    }
    // Reported even when a cancel ended the icon loop early.
    Report(kEventListDone, 0, nullptr);
}
