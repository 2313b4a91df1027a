// Times a dialog of 30 controls built from an XUI description against the same 30
// controls from a native in-memory dialog template, each from nothing until its window
// and controls are shown and painted, then closed. Prints "<xui ms> <native ms>",
// medians of the repetitions after one run of each to warm up.
//   bench_xui_controls [repetitions]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "XUIDialog.h"
#include "XUIEngine.h"

namespace {

// Six rows of five: label, text box, combo box, check box and button; the last two
// rows trade the combo box for a slider and the text box for one with a spin.
const char kDescription[] =
    "<dialog caption='Thirty controls' orient='horizontal' columns='5'>"
    "<label value='First'/><textbox value='one'/><combobox><listitem label='A'/><listitem label='B'/></combobox>"
    "<checkbox label='Check 1'/><button label='Button 1'/>"
    "<label value='Second'/><textbox value='two'/><combobox><listitem label='A'/><listitem label='B'/></combobox>"
    "<checkbox label='Check 2'/><button label='Button 2'/>"
    "<label value='Third'/><textbox value='three'/><combobox><listitem label='A'/><listitem label='B'/></combobox>"
    "<checkbox label='Check 3'/><button label='Button 3'/>"
    "<label value='Fourth'/><textbox value='four'/><combobox><listitem label='A'/><listitem label='B'/></combobox>"
    "<checkbox label='Check 4'/><button label='Button 4'/>"
    "<label value='Fifth'/><textbox value='5'><spin/></textbox><slider/>"
    "<checkbox label='Check 5'/><button label='OK' dlgType='accept'/>"
    "<label value='Sixth'/><textbox value='6'><spin/></textbox><slider/>"
    "<checkbox label='Check 6'/><button label='Cancel' dlgType='cancel'/>"
    "</dialog>";

// The same controls at fixed places, as a resource editor would lay them out.
class TemplateWriter {
public:
    void Align() {
        while (m_bytes.size() % 4) m_bytes.push_back(0);
    }
    void Word(WORD value) {
        m_bytes.push_back(static_cast<BYTE>(value & 0xFF));
        m_bytes.push_back(static_cast<BYTE>(value >> 8));
    }
    void DWord(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(const wchar_t* text) {
        for (; *text; ++text) Word(*text);
        Word(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, const wchar_t* className,
              const wchar_t* text) {
        Align();
        DWord(0);  // help id
        DWord(0);  // extended style
        DWord(style | WS_CHILD | WS_VISIBLE);
        Word(x);
        Word(y);
        Word(cx);
        Word(cy);
        DWord(id);
        Text(className);
        Text(text);
        Word(0);  // no creation data
    }
    std::vector<BYTE> m_bytes;
};

std::vector<BYTE> NativeTemplate() {
    TemplateWriter t;
    t.Word(1);
    t.Word(0xFFFF);
    t.DWord(0);
    t.DWord(0);
    t.DWord(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT);
    t.Word(30);
    t.Word(0);
    t.Word(0);
    t.Word(300);
    t.Word(130);
    t.Word(0);  // no menu
    t.Word(0);  // default class
    t.Text(L"Thirty controls");
    t.Word(8);
    t.Word(FW_NORMAL);
    t.Word(0);  // italic, character set
    t.Text(L"MS Shell Dlg");
    static const wchar_t* const kLabels[] = {L"First", L"Second", L"Third", L"Fourth", L"Fifth", L"Sixth"};
    static const wchar_t* const kTexts[] = {L"one", L"two", L"three", L"four", L"5", L"6"};
    WORD id = 100;
    for (int row = 0; row < 6; ++row) {
        const short y = static_cast<short>(7 + row * 19);
        t.Item(SS_CENTERIMAGE, 7, y, 40, 14, id++, L"STATIC", kLabels[row]);
        if (row < 4) {
            t.Item(WS_TABSTOP | ES_AUTOHSCROLL, 50, y, 60, 14, id++, L"EDIT", kTexts[row]);
            t.Item(WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 114, y, 50, 60, id++, L"COMBOBOX", L"");
        } else {
            t.Item(WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER, 50, y, 49, 14, id++, L"EDIT", kTexts[row]);
            t.Item(UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 99, y, 11, 14, id++,
                   UPDOWN_CLASSW, L"");
            t.Item(WS_TABSTOP, 114, y, 50, 14, id++, TRACKBAR_CLASSW, L"");
        }
        t.Item(WS_TABSTOP | BS_AUTOCHECKBOX, 168, y, 60, 14, id++, L"BUTTON", L"Check");
        t.Item(WS_TABSTOP | BS_PUSHBUTTON, 232, y, 50, 14, id++, L"BUTTON", L"Button");
    }
    // 6 rows of 5 plus one spin in each of the last two: 32 items; the XUI dialog has
    // the same 32 windows (30 controls, two of them text boxes with a spin).
    t.m_bytes[8] = static_cast<BYTE>(id - 100);
    return t.m_bytes;
}

INT_PTR CALLBACK NativeProc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    // Fill the combo boxes as the XUI ones are filled.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16];
        if (GetClassNameW(child, name, 16) && lstrcmpiW(name, L"ComboBox") == 0) {
            SendMessageW(child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"A"));
            SendMessageW(child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"B"));
        }
    }
    return TRUE;
}

double Now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * counter.QuadPart / frequency.QuadPart;
}

void ShowAndClose(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

double TimeXui(const std::wstring& path, CXUIEngine* engine) {
    const double start = Now();
    CXUIDialog dialog(path.c_str(), engine, nullptr);
    HWND window = dialog.CreateModeless(nullptr);
    if (!window) return -1;
    ShowAndClose(window);
    const double elapsed = Now() - start;
    DestroyWindow(window);
    return elapsed;
}

double TimeNative(const std::vector<BYTE>& dialogTemplate) {
    const double start = Now();
    HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), nullptr,
                                             NativeProc, 0);
    if (!window) return -1;
    ShowAndClose(window);
    const double elapsed = Now() - start;
    DestroyWindow(window);
    return elapsed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    CoInitialize(nullptr);
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);

    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"bench-xui-controls.xml";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, kDescription, sizeof kDescription - 1, &written, nullptr);
    CloseHandle(file);

    CXUIEngine engine(GetModuleHandleW(nullptr));
    const std::vector<BYTE> dialogTemplate = NativeTemplate();
    // One of each first: loading MSXML, the common controls and the fonts is paid once.
    if (TimeXui(path, &engine) < 0 || TimeNative(dialogTemplate) < 0) return 2;
    std::vector<double> xui, native;
    for (int rep = 0; rep < reps; ++rep) {
        // Taken in turns, so that a slow moment of the machine weighs on both.
        xui.push_back(TimeXui(path, &engine));
        native.push_back(TimeNative(dialogTemplate));
    }
    DeleteFileW(path.c_str());
    printf("%.3f %.3f\n", Median(xui), Median(native));
    CoUninitialize();
    return 0;
}
