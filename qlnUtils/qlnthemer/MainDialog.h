// The skins installer's wizard: choose a package, let the worker scan it, tick the skins,
// let the worker install them, and show how it ended.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "SkinPackage.h"
#include "SkinTypes.h"
#include "SkinWorker.h"
#include "XUIDialog.h"

class CXUILabel;
class CXUIList;
class CXUIProgress;

// Where the wizard finds and puts skins; the program uses the user's and the machine's.
struct SkinPlaces {
    std::wstring appData = ApplicationDataFolder();
    HKEY pluginsRoot = HKEY_LOCAL_MACHINE;
    HKEY classesRoot = HKEY_CLASSES_ROOT;
    std::wstring tempFolder;  // empty: the user's temporary folder
    UnzipLimits limits;  // what one package may unpack
};

class CMainDialog : public CXUIDialog {
public:
    // The worker's notices; the window's thread reads the report and moves the pages.
    static const UINT kJobMessage = WM_APP + 0x117;
    static const UINT kCheckedState = 0x2000;  // state image 2
    static const UINT kUncheckedState = 0x1000;  // state image 1

    explicit CMainDialog(CXUIEngine* engine, const SkinPlaces& places = SkinPlaces());
    ~CMainDialog() override;

    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) override;
    int CanClose(int code) override;
    void BindControls() override;
    int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) override;

    // What the wizard found or installed, for the program's end and the tests.
    const CTArray<IS_ITEM>& Items() const { return m_items; }
    const CSkinTypes& Types() const { return m_types; }
    bool IsWorking() const { return m_worker && m_worker->IsRunning(); }

private:
    void SetButtons(bool back, bool next, bool close);
    void ApplyFileNameRule();
    void ApplyNextRule();
    // Fills the list a slice at a time from a timer, so the window answers between slices.
    void FillList();
    void FillSlice();
    void StopFill();
    // Sets every row's check state: 0 unchecked, 1 checked, 2 the other one.
    void CheckRows(int how);
    void StartJob(CSkinJobWorker::Mode mode);
    void OnJobReport();
    void ShowFinished();
    void EnableElement(const wchar_t* id, bool enabled);
    HWND ListWindow();

    SkinPlaces m_places;
    CSkinTypes m_types;
    CTArray<IS_ITEM> m_items;
    std::wstring m_package;
    CSkinJobWorker::Mode m_mode = CSkinJobWorker::kScan;
    SkinJobEnd m_lastEnd = SkinJobEnd::NoSkins;
    std::wstring m_finishedText;  // the description's text of a whole install
    bool m_closing = false;  // a job was stopped for the wizard to close
    int m_filled = -1;  // rows listed so far while the list fills, else -1
    bool m_settingRows = false;  // the rows' changes are the wizard's own: the Next rule waits

    CXUILabel* m_status = nullptr;
    CXUILabel* m_installStatus = nullptr;
    CXUIProgress* m_progress = nullptr;
    CXUIProgress* m_installProgress = nullptr;
    CXUIList* m_list = nullptr;

    // Made with the window (the receiver posts to it); the worker goes first, joined.
    std::unique_ptr<CPostingJobReceiver> m_receiver;
    std::unique_ptr<CSkinJobWorker> m_worker;
};
