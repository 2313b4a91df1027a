// The settings cleaner's dialog driven as a user drives it: mouse clicks and keys on the
// real dialog resource, with a worker scanning real fixture folders.
#include <windows.h>
#include <commctrl.h>
#include <process.h>
#include <shlobj.h>

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "cleardialog.h"
#include "clearfixture.h"
#include "qlntest.h"
#include "resource.h"

using clearfixture::Exists;
using clearfixture::MakeFile;
using clearfixture::Narrow;

namespace {

const char kTitle[] = "Reset Quillon settings";

// Counts how often an all-drives scan asked for drives; hands out one test folder.
class CCountingDrives : public IDriveSource {
public:
    explicit CCountingDrives(std::string root) : m_root(std::move(root)) {}
    std::vector<std::string> FixedDriveRoots() override {
        InterlockedIncrement(&calls);
        return {m_root};
    }
    volatile LONG calls = 0;

private:
    std::string m_root;
};

// Once armed, holds the next scan as it enters its third folder (the root, one whole
// sub-folder, then the next) until the scan is told to stop: a stop lands at a known point,
// however fast the scan.
class CScanHold : public IScanHold {
public:
    static const LONG kHeldAtFolder = 3;
    CScanHold() : m_reached(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~CScanHold() { CloseHandle(m_reached); }
    CScanHold(const CScanHold&) = delete;
    CScanHold& operator=(const CScanHold&) = delete;
    void Arm() {
        ResetEvent(m_reached);
        InterlockedExchange(&m_entered, 0);
        InterlockedExchange(&m_armed, 1);
    }
    bool Reached(DWORD timeoutMs) {
        return qlntest::PumpUntil([&] { return WaitForSingleObject(m_reached, 0) == WAIT_OBJECT_0; }, timeoutMs);
    }
    void OnFolderEntered(const wchar_t*, const volatile LONG& stopFlag) override {
        if (!m_armed || InterlockedIncrement(&m_entered) != kHeldAtFolder) return;
        InterlockedExchange(&m_armed, 0);
        SetEvent(m_reached);
        for (int waited = 0; !stopFlag && waited < 20000; waited += 5) Sleep(5);
    }

private:
    HANDLE m_reached;
    volatile LONG m_armed = 0, m_entered = 0;
};

// The dialog on a thread of its own, as the program's only window.
class CDialogThread {
public:
    CDialogThread(IDriveSource* drives, IScanHold* hold) : m_drives(drives), m_hold(hold) {
        m_thread = (HANDLE)_beginthreadex(nullptr, 0, Run, this, 0, &m_threadId);
    }
    ~CDialogThread() {
        if (m_thread) {
            HWND dialog = Window();
            if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            WaitForSingleObject(m_thread, 20000);
            CloseHandle(m_thread);
        }
    }
    HWND Window() const {
        HWND found = nullptr;
        EnumThreadWindows(m_threadId, FindTitle, (LPARAM)&found);
        return found;
    }
    // Another dialog of the thread (message box, folder browser) with this title, or any.
    HWND OtherDialog(HWND mainDialog) const {
        std::pair<HWND, HWND> search(mainDialog, nullptr);
        EnumThreadWindows(m_threadId, FindOther, (LPARAM)&search);
        return search.second;
    }
    bool Ended(DWORD timeoutMs) const { return WaitForSingleObject(m_thread, timeoutMs) == WAIT_OBJECT_0; }
    INT_PTR result = -100;

private:
    static unsigned __stdcall Run(void* parameter) {
        auto self = static_cast<CDialogThread*>(parameter);
        CClearDialog dialog;
        dialog.SetDriveSource(self->m_drives);
        dialog.SetScanHold(self->m_hold);
        self->result = dialog.DoModal(nullptr, GetModuleHandleA(nullptr));
        return 0;
    }
    static BOOL CALLBACK FindTitle(HWND window, LPARAM found) {
        char title[64] = "";
        GetWindowTextA(window, title, sizeof title);
        if (strcmp(title, kTitle) != 0 || !IsWindowVisible(window)) return TRUE;
        *(HWND*)found = window;
        return FALSE;
    }
    static BOOL CALLBACK FindOther(HWND window, LPARAM search) {
        auto pair = (std::pair<HWND, HWND>*)search;
        char className[16] = "";
        GetClassNameA(window, className, sizeof className);
        if (window == pair->first || strcmp(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
        pair->second = window;
        return FALSE;
    }

    IDriveSource* m_drives;
    IScanHold* m_hold;
    HANDLE m_thread = nullptr;
    unsigned m_threadId = 0;
};

std::string TextOf(HWND window) {
    char text[MAX_PATH] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ItemText(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }

DWORD ItemNumber(HWND dialog, int id) { return strtoul(ItemText(dialog, id).c_str(), nullptr, 10); }

bool Checked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Click(HWND control) {
    RECT bounds;
    GetWindowRect(control, &bounds);
    const int x = (bounds.left + bounds.right) / 2, y = (bounds.top + bounds.bottom) / 2;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = (x * 65535 + width / 2) / (width - 1);
        input.mi.dy = (y * 65535 + height / 2) / (height - 1);
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SetForegroundWindow(GetAncestor(control, GA_ROOT));
    qlntest::PumpMessages(50);
    SendInput(3, inputs, sizeof(INPUT));
    qlntest::PumpMessages(100);
}

void PressKey(HWND dialog, WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SetForegroundWindow(dialog);
    qlntest::PumpMessages(50);
    SendInput(2, inputs, sizeof(INPUT));
    qlntest::PumpMessages(100);
}

int RowCount(HWND dialog) { return (int)SendDlgItemMessageA(dialog, IDC_RESULTS, LVM_GETITEMCOUNT, 0, 0); }

std::string RowText(HWND dialog, int row, int column) {
    char text[MAX_PATH] = "";
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendDlgItemMessageA(dialog, IDC_RESULTS, LVM_GETITEMTEXTA, row, (LPARAM)&item);
    return text;
}

bool OptionsEnabled(HWND dialog) {
    for (int id : {IDC_REMOVE_VIRTUAL_FOLDERS, IDC_REMOVE_PLUGINS, IDC_REMOVE_SETTINGS_22, IDC_REMOVE_SETTINGS_30,
                   IDC_REMOVE_TOOLBAR_SETTINGS, IDC_SELECT_FOLDER, IDC_LIST_ONLY})
        if (!IsWindowEnabled(GetDlgItem(dialog, id))) return false;
    return true;
}

bool Idle(HWND dialog) { return ItemText(dialog, IDC_START) == "Start" && OptionsEnabled(dialog); }

// Folders of files, each with a virtual-folder file and a v2.2 settings file.
struct BigTree {
    static const int kFolders = 60, kPlainFiles = 40;
    DWORD files = kFolders * (kPlainFiles + 2), folders = kFolders + 1, found = kFolders * 2;
    // Where a held scan stops: in the root, one whole folder seen, the next entered.
    DWORD heldFiles = kPlainFiles + 2, heldFolders = CScanHold::kHeldAtFolder, heldFound = 2;
};

// The exact figures a stopped or finished scan leaves, and one row for each hit: every
// hit of a folder shown, each once.
void ExpectFigures(HWND dialog, DWORD files, DWORD folders, DWORD found) {
    EXPECT_EQ(files, ItemNumber(dialog, IDC_TOTAL_FILES));
    EXPECT_EQ(folders, ItemNumber(dialog, IDC_TOTAL_FOLDERS));
    EXPECT_EQ(found, ItemNumber(dialog, IDC_FOUND));
    ASSERT_EQ((int)found, RowCount(dialog));
    std::map<std::string, std::set<std::string>> hitsByFolder;
    for (int row = 0; row < RowCount(dialog); ++row) {
        const std::string name = RowText(dialog, row, 0);
        EXPECT_TRUE(name == "namespace.fld" || name == "QLNDATA") << name;
        EXPECT_TRUE(hitsByFolder[RowText(dialog, row, 1)].insert(name).second) << name << " twice";
    }
    for (const auto& folder : hitsByFolder) EXPECT_EQ(2u, folder.second.size()) << folder.first;
}

void MakeBigTree(const std::string& root) {
    for (int f = 0; f < BigTree::kFolders; ++f) {
        const std::string folder = root + "\\folder" + std::to_string(f);
        ASSERT_TRUE(MakeFile(folder, "namespace.fld", "x"));
        ASSERT_TRUE(MakeFile(folder, "QLNDATA", "x"));
        for (int n = 0; n < BigTree::kPlainFiles; ++n)
            ASSERT_TRUE(MakeFile(folder, "file" + std::to_string(n) + ".txt", "x"));
    }
}

// A folder of our own straight under C:\, which the folder browser can be told to select.
struct CTopFolder {
    CTopFolder() : path("C:\\qlnclear-test-" + std::to_string(GetCurrentProcessId())) {
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~CTopFolder() { qlntest::RemoveTree(clearfixture::Wide(path)); }
    CTopFolder(const CTopFolder&) = delete;
    CTopFolder& operator=(const CTopFolder&) = delete;
    const std::string path;
};

TEST(ClearDialog, UserChoosesFolderStartsStopsAndStartsAgain) {
    qlntest::TempDir driveDir(L"cleardrive");
    CTopFolder treeDir;
    const std::string driveRoot = Narrow(driveDir.Path()), treeRoot = treeDir.path;
    ASSERT_TRUE(MakeFile(driveRoot, "qlndata", "x"));
    MakeBigTree(treeRoot);
    BigTree tree;

    CCountingDrives drives(driveRoot);
    CScanHold hold;
    CDialogThread run(&drives, &hold);
    HWND dialog = nullptr;
    ASSERT_TRUE(qlntest::PumpUntil([&] { return (dialog = run.Window()) != nullptr; }, 10000));
    qlntest::PumpMessages(300);

    // The rules as the dialog opens.
    EXPECT_TRUE(Checked(dialog, IDC_REMOVE_VIRTUAL_FOLDERS));
    EXPECT_FALSE(Checked(dialog, IDC_REMOVE_PLUGINS));
    EXPECT_TRUE(Checked(dialog, IDC_REMOVE_SETTINGS_22));
    EXPECT_TRUE(Checked(dialog, IDC_REMOVE_SETTINGS_30));
    EXPECT_TRUE(Checked(dialog, IDC_REMOVE_TOOLBAR_SETTINGS));
    EXPECT_FALSE(Checked(dialog, IDC_LIST_ONLY));
    EXPECT_EQ("All disks", ItemText(dialog, IDC_FOLDER));
    EXPECT_EQ("Start", ItemText(dialog, IDC_START));
    EXPECT_NE(nullptr, (HICON)SendMessageA(dialog, WM_GETICON, ICON_BIG, 0));

    // Enter, on a check box and on the list, never closes the dialog.
    PressKey(dialog, VK_RETURN);
    Click(GetDlgItem(dialog, IDC_RESULTS));
    PressKey(dialog, VK_RETURN);
    qlntest::PumpMessages(300);
    ASSERT_FALSE(run.Ended(0));
    ASSERT_TRUE(IsWindowVisible(dialog));

    // Deleting with no folder asks about all drives; "No" starts nothing.
    Click(GetDlgItem(dialog, IDC_START));
    HWND question = nullptr;
    ASSERT_TRUE(qlntest::PumpUntil([&] { return (question = run.OtherDialog(dialog)) != nullptr; }, 5000));
    EXPECT_EQ("QLN Cleaner", TextOf(question));
    EXPECT_EQ("Do you really want to clear QLN files from ALL DRIVES?", ItemText(question, 0xFFFF));
    Click(GetDlgItem(question, IDNO));
    ASSERT_TRUE(qlntest::PumpUntil([&] { return !IsWindow(question); }, 5000));
    qlntest::PumpMessages(300);
    EXPECT_EQ(0, drives.calls);
    EXPECT_TRUE(Idle(dialog));
    EXPECT_EQ(0, RowCount(dialog));
    EXPECT_TRUE(Exists(driveRoot + "\\qlndata"));

    // Listing only with no folder does not ask and walks the drives.
    Click(GetDlgItem(dialog, IDC_LIST_ONLY));
    ASSERT_TRUE(Checked(dialog, IDC_LIST_ONLY));
    Click(GetDlgItem(dialog, IDC_START));
    ASSERT_TRUE(qlntest::PumpUntil([&] { return drives.calls == 1 && Idle(dialog); }, 10000));
    EXPECT_EQ(nullptr, run.OtherDialog(dialog));
    ASSERT_EQ(1, RowCount(dialog));
    EXPECT_EQ("qlndata", RowText(dialog, 0, 0));
    EXPECT_EQ("List", RowText(dialog, 0, 2));
    EXPECT_TRUE(Exists(driveRoot + "\\qlndata"));

    // The folder comes from the shell's folder browser.
    Click(GetDlgItem(dialog, IDC_SELECT_FOLDER));
    HWND browser = nullptr;
    ASSERT_TRUE(qlntest::PumpUntil([&] { return (browser = run.OtherDialog(dialog)) != nullptr; }, 5000));
    qlntest::PumpMessages(300);
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, (LPARAM)treeRoot.c_str());
    qlntest::PumpMessages(300);
    Click(GetDlgItem(browser, IDOK));
    ASSERT_TRUE(qlntest::PumpUntil([&] { return !IsWindow(browser); }, 5000));
    ASSERT_EQ(treeRoot, ItemText(dialog, IDC_FOLDER));

    // Start, then Escape stops the scan and keeps the dialog open.
    hold.Arm();
    Click(GetDlgItem(dialog, IDC_START));
    ASSERT_TRUE(hold.Reached(10000));
    EXPECT_EQ("Stop", ItemText(dialog, IDC_START));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SELECT_FOLDER)));
    PressKey(dialog, VK_ESCAPE);
    ASSERT_TRUE(qlntest::PumpUntil([&] { return Idle(dialog); }, 10000));
    EXPECT_FALSE(run.Ended(0));
    ExpectFigures(dialog, tree.heldFiles, tree.heldFolders, tree.heldFound);
    EXPECT_EQ("", ItemText(dialog, IDC_CURRENT_FOLDER));

    // Start again: a fresh, complete count.
    Click(GetDlgItem(dialog, IDC_START));
    ASSERT_TRUE(qlntest::PumpUntil([&] { return Idle(dialog) && ItemNumber(dialog, IDC_TOTAL_FILES) == tree.files; },
                                   60000));
    ExpectFigures(dialog, tree.files, tree.folders, tree.found);
    EXPECT_EQ("List", RowText(dialog, 0, 2));
    EXPECT_EQ(0u, RowText(dialog, 0, 1).find(treeRoot + "\\folder"));
    Click(GetDlgItem(dialog, IDC_REMOVE_PLUGINS));  // a ticked box of a user's own choice
    qlntest::PumpMessages(300);
    qlntest::SaveScreenshot(dialog, L"qlnclear-dialog");

    // A second Start while scanning acts as Stop.
    hold.Arm();
    Click(GetDlgItem(dialog, IDC_START));
    ASSERT_TRUE(hold.Reached(10000));
    Click(GetDlgItem(dialog, IDC_START));
    ASSERT_TRUE(qlntest::PumpUntil([&] { return Idle(dialog); }, 10000));
    ExpectFigures(dialog, tree.heldFiles, tree.heldFolders, tree.heldFound);

    // Deleting in the chosen folder asks nothing and removes the hits.
    Click(GetDlgItem(dialog, IDC_LIST_ONLY));
    ASSERT_FALSE(Checked(dialog, IDC_LIST_ONLY));
    Click(GetDlgItem(dialog, IDC_START));
    ASSERT_TRUE(qlntest::PumpUntil([&] { return Idle(dialog) && ItemNumber(dialog, IDC_TOTAL_FILES) == tree.files; },
                                   60000));
    EXPECT_EQ(nullptr, run.OtherDialog(dialog));
    ExpectFigures(dialog, tree.files, tree.folders, tree.found);
    EXPECT_EQ("Deleted", RowText(dialog, 0, 2));
    EXPECT_FALSE(Exists(treeRoot + "\\folder7\\QLNDATA"));
    EXPECT_FALSE(Exists(treeRoot + "\\folder7\\namespace.fld"));
    EXPECT_TRUE(Exists(treeRoot + "\\folder7\\file3.txt"));

    // Escape while idle closes the dialog with IDCANCEL.
    PressKey(dialog, VK_ESCAPE);
    ASSERT_TRUE(run.Ended(10000));
    EXPECT_EQ(IDCANCEL, run.result);
}

// Whether the caption shows the active colours: read on the screen (another process's
// activation cannot be asked for), at the caption's right end, where the gradient ends.
bool CaptionDrawnActive(HWND window) {
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    const int frame = GetSystemMetrics(SM_CYFIXEDFRAME);
    const int x = bounds.right - frame - 3 * GetSystemMetrics(SM_CXSIZE) - 4;
    const int y = bounds.top + frame + 2;
    HDC screen = GetDC(nullptr);
    const COLORREF seen = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    auto distance = [seen](int colourIndex) {
        const COLORREF c = GetSysColor(colourIndex);
        return abs(GetRValue(c) - GetRValue(seen)) + abs(GetGValue(c) - GetGValue(seen)) +
               abs(GetBValue(c) - GetBValue(seen));
    };
    return distance(COLOR_GRADIENTACTIVECAPTION) < distance(COLOR_GRADIENTINACTIVECAPTION);
}

TEST(ClearProgram, StartsWithItsDialogAndClosesWithEscape) {
    const std::wstring exe = clearfixture::WindowsPathOfUnix(QLNCLEAR_EXE);
    ASSERT_FALSE(exe.empty());
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + exe + L"\"";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(process.hThread);

    HWND dialog = nullptr;
    qlntest::PumpUntil(
        [&] {
            dialog = FindWindowA("#32770", kTitle);
            DWORD owner = 0;
            if (dialog) GetWindowThreadProcessId(dialog, &owner);
            return dialog && owner == process.dwProcessId && IsWindowVisible(dialog);
        },
        10000);
    EXPECT_NE(nullptr, dialog);
    if (dialog) {
        EXPECT_NE(nullptr, GetDlgItem(dialog, IDC_RESULTS));
        EXPECT_EQ("Start", ItemText(dialog, IDC_START));
        qlntest::PumpMessages(500);  // let it paint
        // Started by the user, its window is the active one: the caption is drawn active.
        EXPECT_EQ(dialog, GetForegroundWindow());
        EXPECT_TRUE(CaptionDrawnActive(dialog));
        qlntest::SaveScreenshot(dialog, L"qlnclear-program");
        PressKey(dialog, VK_ESCAPE);
    }
    DWORD exitCode = 0;
    EXPECT_TRUE(qlntest::FinishProcess(process.hProcess, 10000, &exitCode));
    EXPECT_EQ((DWORD)IDCANCEL, exitCode);
}

}  // namespace
