// Works the components manager's main window as a user would, from inside its own
// message loop: its elements, lists and pages, the questions it asks (answered from a
// queue) and the restart seam, and a case with its own program folder, registry roots and
// server folder, the fakes in the system folder and the program's own descriptions.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainDlg.h"
#include "ServerFixture.h"
#include "UpdaterStartup.h"
#include "XUIImageEngine.h"

inline constexpr wchar_t kMainDialogCaption[] = L"Quillon Components Manager";

// The dialog's questions answered from a queue (IDNO when it runs dry), and what they said.
inline std::vector<int> g_answers;
inline std::vector<std::wstring> g_questions;
inline int AnswerQuestion(HWND, const wchar_t* text, const wchar_t*, UINT) {
    g_questions.push_back(text ? text : L"");
    if (g_answers.empty()) return IDNO;
    const int answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
}

inline int g_restarts = 0;
inline void CountRestart() { ++g_restarts; }

inline bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// ---- looking at and working the window as a user would

inline CXUIElement* Element(CMainDlg& dialog, const wchar_t* id) { return dialog.FindById(id); }

inline HWND Window(CMainDlg& dialog, const wchar_t* id) {
    CXUIElement* element = Element(dialog, id);
    return element ? element->GetOwnWindow() : nullptr;
}

inline std::wstring Page(CMainDlg& dialog) {
    CXUIElement* element = Element(dialog, L"tabSwitcher");
    const wchar_t* text = element ? element->GetText() : nullptr;
    return text ? text : L"";
}

inline std::wstring TextOf(CMainDlg& dialog, const wchar_t* id) {
    CXUIElement* element = Element(dialog, id);
    const wchar_t* text = element ? element->GetText() : nullptr;
    return text ? text : L"";
}

inline bool Shown(CMainDlg& dialog, const wchar_t* id) {
    HWND window = Window(dialog, id);
    return window && IsWindowVisible(window);
}

inline bool Enabled(CMainDlg& dialog, const wchar_t* id) {
    HWND window = Window(dialog, id);
    return window && IsWindowEnabled(window);
}

// A button is pressed through its window; a link raises what its window raises on a click.
inline void Click(CMainDlg& dialog, const wchar_t* id) {
    CXUIElement* element = Element(dialog, id);
    ASSERT_NE(nullptr, element) << Narrow(id);
    CXUIElement* link = nullptr;
    if (element->QueryTag(L"url", &link))
        element->FireEvent(L"clicked", 0, nullptr);
    else
        SendMessageW(element->GetOwnWindow(), BM_CLICK, 0, 0);
}

// The mouse's right button on a control, and the context menu request Windows makes of it.
inline void RightClick(CMainDlg& dialog, const wchar_t* id) {
    HWND window = Window(dialog, id);
    ASSERT_NE(nullptr, window) << Narrow(id);
    SendMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
    SendMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(3, 3));
    RECT rect;
    GetWindowRect(window, &rect);
    SendMessageW(GetParent(window), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(rect.left + 3, rect.top + 3));
    qlntest::PumpMessages(50);
}

inline int Rows(CMainDlg& dialog, const wchar_t* list) {
    HWND window = Window(dialog, list);
    return window ? ListView_GetItemCount(window) : -1;
}

inline std::wstring Cell(CMainDlg& dialog, const wchar_t* list, int row, int column) {
    wchar_t text[256] = {};
    ListView_GetItemText(Window(dialog, list), row, column, text, ARRAYSIZE(text));
    return text;
}

// The header captions, and the cells of every column but the first, that do not fit their
// column: the header and the list view leave 6 pixels on either side of a text.
inline std::vector<std::wstring> CutTexts(CMainDlg& dialog, const wchar_t* list) {
    HWND window = Window(dialog, list);
    HWND header = window ? ListView_GetHeader(window) : nullptr;
    std::vector<std::wstring> cut;
    const int columns = header ? Header_GetItemCount(header) : 0;
    for (int column = 0; column < columns; ++column) {
        wchar_t caption[256] = {};
        HDITEMW item = {};
        item.mask = HDI_TEXT;
        item.pszText = caption;
        item.cchTextMax = ARRAYSIZE(caption);
        Header_GetItem(header, column, &item);
        std::vector<std::wstring> texts = {caption};
        for (int row = 0; column > 0 && row < ListView_GetItemCount(window); ++row)
            texts.push_back(Cell(dialog, list, row, column));
        const int width = ListView_GetColumnWidth(window, column);
        for (const std::wstring& text : texts)
            if (ListView_GetStringWidth(window, text.c_str()) + 12 > width) cut.push_back(text);
    }
    return cut;
}

inline void Tick(CMainDlg& dialog, const wchar_t* list, int row, bool ticked) {
    ListView_SetItemState(Window(dialog, list), row, INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// Whether the row's picture holds anything but the window colour it is drawn on.
inline bool RowHasPicture(CMainDlg& dialog, const wchar_t* list, int row) {
    HWND window = Window(dialog, list);
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    HIMAGELIST images = ListView_GetImageList(window, LVSIL_SMALL);
    if (!images || !ListView_GetItem(window, &item) || item.iImage < 0) return false;
    qln::WindowDC screen(nullptr);
    qln::UniqueMemoryDC dc(CreateCompatibleDC(screen.get()));
    qln::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), 16, 16));
    qln::SelectedObject selected(dc.get(), bitmap.get());
    ImageList_Draw(images, item.iImage, dc.get(), 0, 0, ILD_NORMAL);
    const COLORREF background = GetNearestColor(dc.get(), GetSysColor(COLOR_WINDOW));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (GetPixel(dc.get(), x, y) != background) return true;
    return false;
}

inline bool Ticked(CMainDlg& dialog, const wchar_t* list, int row) {
    return ListView_GetItemState(Window(dialog, list), row, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

// Painted as the message loop paints, but without letting the workers' waiting events in:
// only paint messages are dispatched (painted all at once, overlapping page windows would
// cover the buttons they do not own).
inline void Screenshot(CMainDlg& dialog, const wchar_t* name) {
    HWND window = dialog.GetOwnWindow();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    MSG message;
    for (int count = 0; count < 1000 && PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++count)
        DispatchMessageW(&message);
    EXPECT_FALSE(qlntest::SaveScreenshot(window, name).empty()) << Narrow(name);
}

inline BOOL CALLBACK FindMainDialog(HWND window, LPARAM parameter) {
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, ARRAYSIZE(caption));
    if (wcscmp(caption, kMainDialogCaption) != 0) return TRUE;
    auto* dialog = reinterpret_cast<CXUIDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    *reinterpret_cast<CMainDlg**>(parameter) = dynamic_cast<CMainDlg*>(dialog);
    return FALSE;
}

// The program's main window of this thread, while one is open.
inline CMainDlg* OpenMainDialog() {
    CMainDlg* found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMainDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A picture of the program's resources, as the server would send one.
inline std::string ResourceBytes(const wchar_t* name) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, name, xui::kImageResourceType);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string(static_cast<const char*>(data), SizeofResource(module, resource)) : std::string();
}

// What the fake setups logged; the fake schtasks logs beside them.
inline std::vector<std::string> SetupRuns(const std::wstring& log) {
    std::vector<std::string> runs;
    for (const std::string& line : Lines(log))
        if (line.find("schtasks.exe") == std::string::npos) runs.push_back(line);
    return runs;
}

// A case: its own program folder, registry roots and server folder (ServerTest), the
// fakes in the system folder, the seams answered, and the program's own descriptions.
class MainDialogTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        schtasks = std::make_unique<FakeSystemProgram>(L"schtasks.exe", TestFolder() + L"qlnupd_fake_schtasks.exe");
        ASSERT_TRUE(schtasks->Installed());
        SetEnvironmentVariableW(L"QLNUPD_FAKE_TASKS", dir.File(L"tasks.txt").c_str());
        previousBox = SetUpdaterMessageBox(AnswerQuestion);
        previousRestart = SetRestartFunction(CountRestart);
        g_answers.clear();
        g_questions.clear();
        g_restarts = 0;
        std::string fake;
        ASSERT_TRUE(qlntest::ReadFileBytes(TestFolder() + L"qlnupd_fake_setup.exe", &fake));
        fakeSetupSize = fake.size();
        Serve(L"setup.exe", fake);
        Serve(L"pkg.msi", "package");
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override {
        CoUninitialize();
        SetUpdaterMessageBox(previousBox);
        SetRestartFunction(previousRestart);
        SetEnvironmentVariableW(L"QLNUPD_FAKE_TASKS", nullptr);
        schtasks.reset();
        ServerTest::TearDown();
    }
    // An installed component as its setup records it.
    void Installed(int n, const wchar_t* name, const wchar_t* version, const std::wstring& uninstall = L"",
                   const std::wstring& icon = L"") {
        const std::wstring key = std::wstring(kUninstallKey) + L"\\" + Guid(n);
        qln::UniqueKey record;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(place.machineRoot, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 record.put(), nullptr));
        const std::pair<const wchar_t*, std::wstring> values[] = {
            {L"DisplayName", name}, {L"Version", version}, {L"UninstallGUID", Guid(n)}, {L"UninstallString", uninstall},
            {L"Icon", icon}};
        for (const auto& value : values)
            RegSetValueExW(record.get(), value.first, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.second.c_str()),
                           static_cast<DWORD>((value.second.size() + 1) * sizeof(wchar_t)));
    }
    void Catalogue(const std::string& items) { Serve(L"install/update.xml", "<qlnupdate>" + items + "</qlnupdate>"); }
    std::string SetupItem(int n, const std::string& name, const std::string& path, size_t size,
                          const std::string& more = "") {
        return Item(n, name, "setup=\"" + path + "\" size=\"" + std::to_string(size) + "\" " + more);
    }

    CMyXUIEngine engine{GetModuleHandleW(nullptr)};
    std::unique_ptr<FakeSystemProgram> schtasks;
    UpdaterMessageBox previousBox = nullptr;
    RestartFunction previousRestart = nullptr;
    size_t fakeSetupSize = 0;
};

