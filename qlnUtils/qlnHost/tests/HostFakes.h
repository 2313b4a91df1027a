// Test doubles for the host's seams: an appbar registry that behaves as Windows
// documents (a query keeps the rectangle clear of every other reserved appbar; a set
// reserves it) and a monitor list chosen by the test.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <map>
#include <string>
#include <vector>

#include "AppBar.h"
#include "HostApp.h"
#include "HostContext.h"
#include "MessageBox.h"
#include "Monitors.h"
#include "ToolbarPropsDlg.h"
#include "ToolbarsManager.h"
#include "qlntest.h"

class FakeAppBar : public qlnhost::IAppBar {
public:
    struct Reserved {
        UINT edge;
        RECT rect;
    };
    std::map<HWND, Reserved> reserved;  // also holds a simulated taskbar under a null-free fake handle
    std::vector<HWND> registered;
    std::vector<std::wstring> calls;

    // A taskbar that is not one of ours, reserved on an edge.
    void AddTaskbar(UINT edge, const RECT& rect) { reserved[reinterpret_cast<HWND>(0x7FFF0)] = {edge, rect}; }

    bool Register(HWND window, UINT) override {
        calls.push_back(L"New");
        registered.push_back(window);
        return true;
    }
    void Unregister(HWND window) override {
        calls.push_back(L"Remove");
        reserved.erase(window);
        for (auto it = registered.begin(); it != registered.end(); ++it)
            if (*it == window) {
                registered.erase(it);
                break;
            }
    }
    void QueryPosition(HWND window, UINT, RECT* rect) override {
        calls.push_back(L"QueryPos");
        for (const auto& entry : reserved) {
            if (entry.first == window || IsRectEmpty(&entry.second.rect)) continue;
            const RECT& other = entry.second.rect;
            // Only bars beside this rectangle along their edge narrow it.
            const bool acrossX = other.left < rect->right && other.right > rect->left;
            const bool acrossY = other.top < rect->bottom && other.bottom > rect->top;
            const UINT otherEdge = entry.second.edge;
            if (((otherEdge == ABE_TOP || otherEdge == ABE_BOTTOM) && !acrossX) ||
                ((otherEdge == ABE_LEFT || otherEdge == ABE_RIGHT) && !acrossY))
                continue;
            switch (entry.second.edge) {
                case ABE_TOP: rect->top = rect->top > other.bottom ? rect->top : other.bottom; break;
                case ABE_BOTTOM: rect->bottom = rect->bottom < other.top ? rect->bottom : other.top; break;
                case ABE_LEFT: rect->left = rect->left > other.right ? rect->left : other.right; break;
                case ABE_RIGHT: rect->right = rect->right < other.left ? rect->right : other.left; break;
            }
        }
    }
    void SetPosition(HWND window, UINT edge, RECT* rect) override {
        calls.push_back(L"SetPos");
        reserved[window] = {edge, *rect};
    }
    void WindowPosChanged(HWND) override {}
};

class FakeMonitors : public qlnhost::IMonitorSource {
public:
    std::vector<qlnhost::MonitorRecord> monitors;
    void Add(const wchar_t* device, const RECT& rect) {
        qlnhost::MonitorRecord record = {};
        record.info.cbSize = sizeof(record.info);
        record.info.rcMonitor = rect;
        record.info.rcWork = rect;
        wcsncpy(record.info.szDevice, device, CCHDEVICENAME - 1);
        record.handle = reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x1000 + monitors.size()));
        monitors.push_back(record);
    }
    std::vector<qlnhost::MonitorRecord> Monitors() override { return monitors; }
};

// Message boxes as the user would have seen them: "caption: text", never shown.
class FakeMessageBox : public qlnhost::IMessageBox {
public:
    std::vector<std::wstring> shown;
    int Show(HWND, const wchar_t* text, const wchar_t* caption, UINT) override {
        shown.push_back(std::wstring(caption) + L": " + text);
        return IDOK;
    }
};

// A stored toolbar of the stand-in band's class with these attributes and band state.
inline std::string StoredToolbar(int id, const std::string& attributes,
                                 const std::string& data = "standin;buttons=4;clicks=0") {
    return "<toolbar id=\"" + std::to_string(id) + "\" " + attributes +
           "><guid>{F1447D00-6982-43AF-A009-67051ACA4E3B}</guid><data>" + data + "</data></toolbar>";
}

// Stands in for the properties dialog: takes the settings as they came, or cancels.
class AcceptProperties : public qlnhost::IPropertiesRunner {
public:
    INT_PTR result = 1;
    int runs = 0;
    INT_PTR Run(qlnhost::CToolbarPropsDlg&, HWND) override {
        ++runs;
        return result;
    }
};

// A host context of this test process over the fakes: one 1280x1024 monitor, the
// store in a fresh folder, the window class registered in the test module.
struct FakeHost {
    qlntest::TempDir dir{L"hosttest"};
    FakeAppBar appBar;
    FakeMonitors monitors;
    FakeMessageBox messages;
    AcceptProperties properties;
    CToolbarsManager toolbars;
    qlnhost::HostContext context;

    FakeHost() {
        monitors.Add(L"\\\\.\\DISPLAY1", {0, 0, 1280, 1024});
        context.instance = GetModuleHandleW(nullptr);
        context.profileFolder = dir.Path() + L"\\";
        context.programFolder = dir.Path() + L"\\";
        context.appBar = &appBar;
        context.monitors = &monitors;
        context.toolbars = &toolbars;
        context.messageBox = &messages;
        context.propertiesRunner = &properties;
        context.RegisterMessages();
    }

    // Replaces the store by one holding these "toolbar" elements; new identifiers follow them.
    bool WriteStore(const std::string& toolbarsXml) {
        const bool written = qlntest::WriteFileBytes(
            context.Store().Path(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qlnhost nextID=\"50\"><toolbars>" + toolbarsXml +
                "</toolbars></qlnhost>");
        context.store.reset();  // read the new file
        context.nextToolbarId = qlnhost::NextToolbarId(context.Store());
        return written;
    }
};
