// The components manager's window: the installed components, the catalogue check, the
// updates to tick, hide and restore, the downloads and installs with their results, the
// settings and the weekly schedule, and the restart a setup may ask for.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "InfoDownloader.h"
#include "Installer.h"
#include "UpdateTicks.h"
#include "UpdaterSettings.h"
#include "Updater.h"
#include "XUIDialog.h"

class CXUIList;
class CXUIProgress;
class CXUITabSwitcher;
class CXUIComboBox;

// Keeps the portable toolbar host stopped while components are installed or removed
// beside it, and lets it run again afterwards. Called on the dialog's thread only.
class IPortableHostGuard {
public:
    // Before the work: makes sure the host is not running (asking the user when it is)
    // and keeps it from starting. False when the user refused; the work does not start.
    virtual bool Acquire(HWND owner) = 0;
    // After the work, also after a cancelled batch: the host may run again, and starts
    // again when the user chose so. Does nothing without a matching Acquire.
    virtual void Release() = 0;

protected:
    ~IPortableHostGuard() = default;
};

// The dialog's questions and notices. Tests answer them; Wine's modal message boxes
// cannot be driven from a test. Same form as MessageBoxW.
typedef int (*UpdaterMessageBox)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
// Replaces the message box (null restores MessageBoxW); returns the one before.
UpdaterMessageBox SetUpdaterMessageBox(UpdaterMessageBox function);
int ShowUpdaterMessage(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

class CMainDlg : public CXUIDialog, public IUpdaterCallBack {
public:
    enum Mode { kNormal = 0, kCheckAtOnce = 1, kFromTrayBalloon = 2, kAfterSilentInstall = 3 };

    // hostGuard: null in normal mode; the caller keeps it alive while the dialog lives.
    CMainDlg(CXUIEngine* engine, int mode, const UpdaterPlace& place, IPortableHostGuard* hostGuard = nullptr,
             const wchar_t* url = L"res:main.xml");
    ~CMainDlg() override;

    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) override;
    int OnInitDialog() override;
    int CanClose(int code) override;
    int LoadWidth(int width) override;
    int LoadHeight(int height) override;
    void SaveSize(int width, int height) override;
    void BindControls() override;
    int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) override;

    // Worker threads: the event is copied and handed to the dialog's thread.
    void OnUpdateEvent(unsigned type, int a, void* b, const wchar_t* text) override;

    // Mode 3: the results of a batch the silent run installed, shown on the results page.
    void SetInstallResults(const ComponentArray& batch, bool restartNeeded);
    // Scheme, host and port of the catalogue's and the setups' server (the download
    // server's address unless set).
    void SetServers(const std::wstring& catalogue, const std::wstring& setups);

    // After the run: whether Windows is to restart.
    bool RestartRequested() const { return m_restart; }
    const CInfoDownloader& Downloader() const { return m_downloader; }
    const CInstaller& Installer() const { return m_installer; }
    bool IsChecking() const { return m_checking; }
    bool IsInstalling() const { return m_installing; }

    // The posted message that carries the workers' events.
    static const UINT kWorkerMessage = WM_APP + 0x118;

private:
    struct PostedEvent {
        unsigned type;
        int a;
        std::wstring text;
        InstallProgress progress;
    };

    void TakeWorkerEvents();
    void OnWorkerEvent(const PostedEvent& event);
    void ShowPage(const wchar_t* page);
    void SetElementText(const wchar_t* id, const wchar_t* text);
    void EnableElement(const wchar_t* id, bool enabled);
    void ShowElement(const wchar_t* id, bool shown);
    const wchar_t* Text(const wchar_t* id, const wchar_t* english);
    // "Stable" or "Beta" in the user's language.
    const wchar_t* StatusText(const ComponentInfo& record);
    int Ask(const wchar_t* textId, const wchar_t* english, UINT type);

    HWND ListWindow(CXUIList* list) const;
    TickArray ReadTicks(CXUIList* list) const;
    void WriteTicks(CXUIList* list, const TickArray& ticks);
    void AddRow(CXUIList* list, const ComponentInfo& record, size_t index, int indent, const std::wstring& icon);
    // The image of a picture file in m_images, drawn the first time the file is asked for.
    int PictureImage(const std::wstring& file);

    void FillInstalledList();
    void FillUpdatesList();
    void FillHiddenList();
    void FillResults();
    void OnUpdatesTick(const NMLISTVIEW* change);

    void Check();
    void Install();
    void Uninstall();
    void StopDownload();
    void Hide();
    void Restore();
    void AskRestart();
    void ShowComponents();
    void ShowHidden();
    void ShowSettings();
    void FillSettings();
    void SaveSettings();
    void Schedule();
    void DeleteSchedule();
    void ReleaseHost();
    // A check or a batch runs.
    bool Working() const { return m_checking || m_installing; }
    // What a request to close with this code leads to now; changes nothing.
    enum class CloseStep { kStay, kStopWorkFirst, kAskRestart, kClose };
    CloseStep NextCloseStep(int code) const;
    // Stops the running work for a close; the window closes once the workers have ended.
    void StopWorkForClosing();

    int m_mode;
    UpdaterPlace m_place;
    IPortableHostGuard* m_hostGuard;
    bool m_hostHeld = false;
    ComponentArray m_installed;
    ComponentArray m_hidden;
    ComponentArray m_results;
    bool m_resultsRestart = false;
    bool m_restart = false;
    bool m_checking = false;
    bool m_installing = false;
    bool m_installPhase = false;  // setups run: the batch cannot be cancelled any more
    bool m_closeWhenIdle = false;
    bool m_restartChosen = false;  // the restart button was answered Yes: closing asks no more
    bool m_settingsFilled = false;
    std::optional<UpdaterSettings> m_refusedSettings;  // the page's values a save refused last
    bool m_inTickRules = false;
    int m_openedWidth = 0, m_openedHeight = 0;

    CXUIList* m_installedList = nullptr;
    CXUIList* m_updatesList = nullptr;
    CXUIList* m_downloadedList = nullptr;
    CXUIList* m_hiddenList = nullptr;
    CXUITabSwitcher* m_switcher = nullptr;
    CXUIProgress* m_totalProgress = nullptr;
    CXUIComboBox* m_checkTime = nullptr;
    HIMAGELIST m_images = nullptr;  // the run's, freed with its windows
    // Images of m_images by picture file (lower case, with its time and size), and the
    // plain square of a row without a picture (-1 until one is needed).
    std::unordered_map<std::wstring, int> m_pictureImages;
    int m_plainImage = -1;

    // The workers' events waiting for the dialog's thread, under m_lock; m_target is the
    // window they are posted to (null while there is none).
    std::mutex m_lock;
    std::vector<PostedEvent> m_pending;
    HWND m_target = nullptr;
    bool m_posted = false;  // a message for the waiting events is on its way

    // Last: they go first, each joining its worker, while what the workers report into lives.
    CInfoDownloader m_downloader;
    CInstaller m_installer;
};
