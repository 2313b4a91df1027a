#include "ControlTestSupport.h"

#include <shellapi.h>

namespace controltest {

namespace {

// Shared by the enumeration callbacks through their LPARAM. Holds the class name sought and the
// running match count.
struct WindowCount {
    const wchar_t* className;
    int count;
};

// The class name is compared case-insensitively. Names longer than 63 characters are cut by the
// 64-slot buffer before the compare. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CountOne(HWND window, LPARAM param) {
    WindowCount* counting = reinterpret_cast<WindowCount*>(param);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (_wcsicmp(name, counting->className) == 0) ++counting->count;
    return TRUE;
}

// Counts the top-level window, then hands CountOne, not CountTree, to EnumChildWindows. That call
// already walks every descendant, so recursing here would count windows more than once.
BOOL CALLBACK CountTree(HWND window, LPARAM param) {
    CountOne(window, param);
    EnumChildWindows(window, CountOne, param);
    return TRUE;
}

// Posts the next queued key to the open menu; the menu's own loop dispatches the timer.
std::vector<UINT> g_pendingKeys;
// Runs every 60 ms once set. With the queue empty it kills its own timer, which has no window, so
// the id alone names it. Each tick posts at most one key, giving the menu time to act on the last
// one.
void CALLBACK MenuKeyTimer(HWND, UINT, UINT_PTR id, DWORD) {
    if (g_pendingKeys.empty()) {
        KillTimer(nullptr, id);
        return;
    }
    // The menu loop reads keys from the thread's queue: with only the bar open there is
    // no popup window, and the active window takes them.
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu)) menu = GetActiveWindow();
    if (!menu) return;
    const UINT key = g_pendingKeys.front();
    g_pendingKeys.erase(g_pendingKeys.begin());
    // lParam 1 is a repeat count of one. 0xC0000001 adds the previous-state and transition bits
    // that a genuine key release carries.
    PostMessageW(menu, WM_KEYDOWN, key, 1);
    PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
}

// Every call is logged, menu and owner alike. With no keys queued it returns menuCommand without
// showing anything. Otherwise the real menu runs with the keys fed in, and keys it never consumed
// are dropped so they cannot reach the next menu.
BOOL WINAPI FakeTrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params) {
    FakeSystem& fake = FakeSystem::Get();
    fake.trackedMenus.push_back(menu);
    fake.menuOwners.push_back(owner);
    if (fake.menuKeys.empty()) return fake.menuCommand;
    QueueMenuKeys(fake.menuKeys);
    const BOOL result = TrackPopupMenuEx(menu, flags, x, y, owner, params);
    g_pendingKeys.clear();
    return result;
}

// Counts the call and notes whether a custom-colour array came with it. The chosen colour is
// written only when the answer is yes, so a "cancelled" dialog leaves rgbResult as the caller set
// it.
BOOL WINAPI FakeChooseColor(CHOOSECOLORW* choose) {
    FakeSystem& fake = FakeSystem::Get();
    ++fake.colourCalls;
    fake.customColoursGiven = choose->lpCustColors != nullptr;
    if (fake.colourAnswer) choose->rgbResult = fake.colourResult;
    return fake.colourAnswer;
}

// Records the file, or "(null)". Returns 42 because ShellExecute's callers read any value above 32
// as success.
HINSTANCE WINAPI FakeShellExecute(HWND, const wchar_t*, const wchar_t* file, const wchar_t*, const wchar_t*, INT) {
    FakeSystem::Get().opened.push_back(file ? file : L"(null)");
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

// The file and folder dialogs always act as if cancelled.
BOOL WINAPI NoFileDialog(OPENFILENAMEW*) { return FALSE; }
PIDLIST_ABSOLUTE WINAPI NoFolderDialog(BROWSEINFOW*) { return nullptr; }

}  // namespace

// Replaces any keys still queued. Each SetTimer with no window makes a new timer, which fires only
// while some message loop is dispatching.
void QueueMenuKeys(const std::vector<UINT>& keys) {
    g_pendingKeys = keys;
    SetTimer(nullptr, 0, 60, MenuKeyTimer);
}

// Enumerates only the calling thread's top-level windows. CountTree reaches their children.
int CountThreadWindows(const wchar_t* className) {
    WindowCount counting = {className, 0};
    EnumThreadWindows(GetCurrentThreadId(), CountTree, reinterpret_cast<LPARAM>(&counting));
    return counting.count;
}

// A function-local static, so every test shares one instance until Reset clears it.
FakeSystem& FakeSystem::Get() {
    static FakeSystem fake;
    return fake;
}

// The entries must follow SystemCallTable's own field order. NoFileDialog fills two slots.
xui::SystemCallTable FakeSystem::Table() const {
    return {FakeShellExecute, NoFileDialog, NoFileDialog, FakeChooseColor, NoFolderDialog, FakeTrackPopupMenuEx};
}

}  // namespace controltest
