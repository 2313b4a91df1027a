// The wizard driven as a user drives it, from a timer inside its own modal loop: every
// page, its buttons, the list's ticks, closing while a job runs (it stops the job), the
// installed tree, the failure pages, the language; and the program's own start and end.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Handles.h"
#include "MainDialog.h"
#include "SkinTestSupport.h"
#include "ThemerApp.h"
#include "XUIImageEngine.h"
#include "XUITabSwitcher.h"
#include "XUITimerScript.h"
#include "ZipBuilder.h"
#include "qlntest.h"

namespace {

using qlntest::ZipEntry;
using skintest::Ini;
using Tree = std::map<std::wstring, std::string>;

using Script = xuitest::TimerScript;

// EnumChildWindows: sets the flag when a child's text is the wanted one.
BOOL CALLBACK FindText(HWND child, LPARAM data) {
    auto* wanted = reinterpret_cast<std::pair<const wchar_t*, bool*>*>(data);
    wchar_t own[128] = {};
    GetWindowTextW(child, own, 128);
    if (wcscmp(own, wanted->first) == 0) *wanted->second = true;
    return TRUE;
}

struct ProcessWindow {
    DWORD process;
    HWND window;
};
// EnumWindows: a visible top-level window of the process.
BOOL CALLBACK FindProcessWindow(HWND window, LPARAM data) {
    auto* find = reinterpret_cast<ProcessWindow*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == find->process && IsWindowVisible(window)) find->window = window;
    return TRUE;
}

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        skintest::RemovePluginRegistrations();
        ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(appData.c_str(), nullptr));
        // A plug-in with its skins in "Leaf Skins": ini "leaf.ini", name in [skin] Title.
        std::string module;
        for (wchar_t c : dir.File(L"plug\\leaf.dll")) module += c == L'\\' ? std::string("\\\\") : std::string(1, char(c));
        ASSERT_TRUE(skintest::ImportReg(
            dir.Path(), "Windows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Halvorn\\Quillon\\plugins\\{0B000000-0000-0000-0000-000000000002}]\r\n"
                        "@=\"Leaf Skins\"\r\n\"skinFile\"=\"leaf.ini\"\r\n\"skinNameSection\"=\"skin\"\r\n"
                        "\"skinNameValue\"=\"Title\"\r\n\r\n"
                        "[HKEY_CLASSES_ROOT\\CLSID\\{0B000000-0000-0000-0000-000000000002}\\InprocServer32]\r\n"
                        "@=\"" + module + "\"\r\n\r\n"));
        places.appData = appData + L"\\";
        places.tempFolder = temp;
    }
    void TearDown() override { skintest::RemovePluginRegistrations(); }

    // Runs the wizard with the script; its result, and whether every step ran.
    INT_PTR Run(CMainDialog* wizard, Script* script) {
        m_wizard = wizard;
        const INT_PTR result = script->Run(wizard);
        EXPECT_TRUE(script->Finished()) << "ended at step " << script->Where();
        return result;
    }

    HWND Window(const wchar_t* id) {
        CXUIElement* element = m_wizard->FindById(id);
        return element ? element->GetOwnWindow() : nullptr;
    }
    bool Enabled(const wchar_t* id) { return IsWindowEnabled(Window(id)) != FALSE; }
    std::wstring Buttons() {  // "BNC" for enabled Back, Next, Close; '-' for disabled
        return std::wstring(1, Enabled(L"btnBack") ? L'B' : L'-') + (Enabled(L"btnNext") ? L'N' : L'-') +
               (Enabled(L"btnClose") ? L'C' : L'-');
    }
    std::wstring Page() {
        const wchar_t* text = m_wizard->FindById(L"tabSwitcher")->GetText();
        return text ? text : L"";
    }
    void Click(const wchar_t* id) {
        EXPECT_TRUE(Enabled(id)) << xuitestName(id);
        SendMessageW(Window(id), BM_CLICK, 0, 0);
    }
    void Type(const std::wstring& text) { SetWindowTextW(Window(L"fileName"), text.c_str()); }
    std::wstring Text(const wchar_t* id) {
        const wchar_t* text = m_wizard->FindById(id)->GetText();
        return text ? text : L"";
    }
    void Shot(const wchar_t* name) {
        // The page may have changed in this very step: paint it before the picture.
        RedrawWindow(m_wizard->GetOwnWindow(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        qlntest::PumpMessages(150);  // the X server shows what was painted a little later
        EXPECT_FALSE(qlntest::SaveScreenshot(m_wizard->GetOwnWindow(), name).empty());
    }
    // "+" for a ticked row, "-" for an unticked one, in row order.
    std::wstring Ticks() {
        HWND list = Window(L"skinsList");
        std::wstring ticks;
        for (int i = 0; i < ListView_GetItemCount(list); ++i)
            ticks += (ListView_GetItemState(list, i, LVIS_STATEIMAGEMASK) == CMainDialog::kUncheckedState) ? L'-' : L'+';
        return ticks;
    }
    static std::string xuitestName(const wchar_t* id) { return std::string(id, id + wcslen(id)); }

    // A package with a skin of each type; the launch-bar skin has many files, so the
    // scan and the install take long enough to be seen.
    std::vector<ZipEntry> Package() {
        std::vector<ZipEntry> entries = {
            {"Blue/qlnskin.ini", Ini("general", "SkinName", "Blue")},
            {"Blue/extra/never.txt", "in a sub-folder: not the skin's"},
            {"Slate/qlnhost-skin.ini", Ini("general", "SkinName", "Slate")},
            {"Slate/qlnhost.xml", "<skin/>"},
            {"Leaf/leaf.ini", Ini("skin", "Title", "Leaf")},
            {"Leaf/leaf.png", "leaf"},
        };
        // Marker files without a skin name: each is read during the scan, none is listed.
        for (int i = 0; i < 400; ++i)
            entries.push_back({"unnamed/" + std::to_string(i) + "/qlnskin.ini", Ini("general", "Other", "x")});
        for (int i = 0; i < kBlueFiles; ++i) {
            char name[32];
            snprintf(name, sizeof name, "Blue/f%04d.txt", i);
            entries.push_back({name, std::string(1, char('a' + i % 26)), false});
        }
        return entries;
    }

    static constexpr int kBlueFiles = 2000;
    // COM for the descriptions' documents, first in and last out.
    struct Com {
        Com() { CoInitialize(nullptr); }
        ~Com() { CoUninitialize(); }
    } com;
    qlntest::TempDir dir{L"wizard"};
    std::wstring temp = dir.File(L"temp");
    std::wstring appData = dir.File(L"app data");
    std::wstring skins = appData + L"\\Velmor\\Quillon\\skins\\";
    std::wstring package = dir.File(L"skins package.zip");
    SkinPlaces places;
    CMyXUIEngine engine{GetModuleHandleW(nullptr)};
    CMainDialog* m_wizard = nullptr;
};

TEST_F(WizardTest, EveryPageOfAnInstallAndTheTreeItWrites) {
    ASSERT_TRUE(qlntest::WriteZip(package, Package()));
    // A host skin of that name is installed already: its row starts unticked.
    ASSERT_TRUE(skintest::WriteFileAt(skins + L"qlnhost\\Slate\\qlnhost-skin.ini", Ini("general", "SkinName", "Slate")));
    // What a killed install left of a skin: the wizard's start removes it.
    ASSERT_TRUE(skintest::WriteFileAt(skins + L"qlnhost\\~qlnskin-staging-ffffffff-0-1\\qlnhost-skin.ini",
                                      Ini("general", "SkinName", "Half")));

    CMainDialog wizard(&engine, places);
    Script script;
    bool sawFetch = false, sawInstall = false;
    script.Add("first page", [&] {
        if (!IsWindowVisible(wizard.GetOwnWindow())) return false;
        EXPECT_EQ(L"tabSelectFile", Page());
        EXPECT_EQ(L"--C", Buttons());
        Shot(L"wizard-1-select-file");
        return true;
    });
    script.Add("paths", [&] {
        Type(dir.File(L"missing.zip"));
        EXPECT_EQ(L"--C", Buttons());
        Type(dir.Path());  // a folder exists too; its scan ends on "not a zip"
        EXPECT_EQ(L"-NC", Buttons());
        Type(L"");
        EXPECT_EQ(L"--C", Buttons());
        Type(package);
        EXPECT_EQ(L"-NC", Buttons());
        return true;
    });
    script.Add("scan", [&] {
        Click(L"btnNext");
        // While the worker scans, only Close is enabled; Escape does not stop the job.
        if (Page() == L"tabFetchSkins") {
            EXPECT_EQ(L"--C", Buttons());
            SendMessageW(wizard.GetOwnWindow(), WM_COMMAND, IDCANCEL, 0);
            sawFetch = true;
            Shot(L"wizard-2-fetch-skins");
        }
        return true;
    });
    script.Add("skins listed", [&] {
        if (Page() != L"tabSelectSkins") return false;
        EXPECT_TRUE(sawFetch) << "the scan ended before it could be seen";
        EXPECT_EQ(L"+-+", Ticks());
        EXPECT_EQ(L"BNC", Buttons());
        Click(L"btnClear");
        EXPECT_EQ(L"---", Ticks());
        EXPECT_EQ(L"B-C", Buttons());
        Click(L"btnSelectAll");
        EXPECT_EQ(L"+++", Ticks());
        EXPECT_EQ(L"BNC", Buttons());
        Click(L"btnInvert");
        EXPECT_EQ(L"---", Ticks());
        EXPECT_EQ(L"B-C", Buttons());
        // A tick of the user's own goes through the list's notification.
        ListView_SetItemState(Window(L"skinsList"), 0, CMainDialog::kCheckedState, LVIS_STATEIMAGEMASK);
        ListView_SetItemState(Window(L"skinsList"), 1, CMainDialog::kCheckedState, LVIS_STATEIMAGEMASK);
        EXPECT_EQ(L"++-", Ticks());
        EXPECT_EQ(L"BNC", Buttons());
        // A right-click on a button is no click.
        SendMessageW(wizard.GetOwnWindow(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Window(L"btnNext")),
                     MAKELPARAM(10, 10));
        SendMessageW(wizard.GetOwnWindow(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Window(L"btnBack")),
                     MAKELPARAM(10, 10));
        EXPECT_EQ(L"tabSelectSkins", Page());
        Shot(L"wizard-3-select-skins");
        return true;
    });
    script.Add("install", [&] {
        // Next right after the scan: the scan's thread has ended, the install starts.
        Click(L"btnNext");
        if (Page() == L"tabInstalSkins") {
            EXPECT_EQ(L"--C", Buttons());
            SendMessageW(wizard.GetOwnWindow(), WM_COMMAND, IDCANCEL, 0);
            sawInstall = true;
            Shot(L"wizard-4-install-skins");
        }
        return true;
    });
    script.Add("finished", [&] {
        if (Page() != L"tabFinished") return false;
        EXPECT_TRUE(sawInstall) << "the install ended before it could be seen";
        EXPECT_EQ(L"B-C", Buttons());
        EXPECT_EQ(std::wstring::npos, Text(L"finishedText").find(L"could not"));
        Shot(L"wizard-5-finished");
        return true;
    });
    script.Add("back", [&] {
        Click(L"btnBack");
        EXPECT_EQ(L"tabSelectFile", Page());
        EXPECT_EQ(package, Text(L"fileName"));
        EXPECT_EQ(L"-NC", Buttons());
        Click(L"btnClose");
        return true;
    });
    EXPECT_EQ(1, Run(&wizard, &script));

    Tree expected = {
        {L"qln\\", ""},
        {L"qln\\Blue\\", ""},
        {L"qln\\Blue\\qlnskin.ini", Ini("general", "SkinName", "Blue")},
        {L"qlnhost\\", ""},
        {L"qlnhost\\Slate\\", ""},
        {L"qlnhost\\Slate\\qlnhost-skin.ini", Ini("general", "SkinName", "Slate")},
        {L"qlnhost\\Slate (1)\\", ""},
        {L"qlnhost\\Slate (1)\\qlnhost-skin.ini", Ini("general", "SkinName", "Slate")},
        {L"qlnhost\\Slate (1)\\qlnhost.xml", "<skin/>"},
    };
    for (int i = 0; i < kBlueFiles; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"qln\\Blue\\f%04d.txt", i);
        expected[name] = std::string(1, char('a' + i % 26));
    }
    const Tree installed = qlntest::ReadTree(skins);
    EXPECT_EQ(expected.size(), installed.size());
    EXPECT_TRUE(expected == installed);
    int reported = 0;
    for (const auto& entry : expected)
        if (installed.count(entry.first) == 0 && reported++ < 5) ADD_FAILURE() << "missing " << xuitestName(entry.first.c_str());
    EXPECT_EQ(Tree(), qlntest::ReadTree(temp));
    // The plug-in's skin was not ticked: its folder was never made.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"plug").c_str()));
}

TEST_F(WizardTest, PackagesThatEndOnTheOtherPages) {
    const std::wstring notZip = dir.File(L"not a zip.zip");
    const std::wstring noSkins = dir.File(L"no skins.zip");
    ASSERT_TRUE(qlntest::WriteFileBytes(notZip, "PK but no archive at all"));
    ASSERT_TRUE(qlntest::WriteZip(noSkins, {{"readme.txt", "hello"}, {"Blue/qlnskin.ini", Ini("general", "Other", "x")}}));
    ZipEntry broken{"Blue/a.png", std::string(3000, 'a')};
    broken.badCrc = true;  // the skin cannot be written whole
    // A file name longer than an entry's record: its skin fails, and the page says why.
    ASSERT_TRUE(qlntest::WriteZip(package, {{"Blue/qlnskin.ini", Ini("general", "SkinName", "Blue")},
                                            broken,
                                            {"Long/qlnskin.ini", Ini("general", "SkinName", "Long")},
                                            {"Long/" + std::string(300, 'x') + ".png", "long"}}));
    // A package that unpacks to more than a package may: its skin is not installed.
    const std::wstring tooLarge = dir.File(L"too large.zip");
    ASSERT_TRUE(qlntest::WriteZip(tooLarge, {{"Red/qlnskin.ini", Ini("general", "SkinName", "Red")},
                                             {"Red/zeros.png", std::string(3 << 20, '\0')}}));
    places.limits.maxEntryBytes = 2 << 20;
    places.limits.maxTotalBytes = 3 << 20;
    struct Case {
        std::wstring path;
        const wchar_t* page;
        const wchar_t* shot;
    } cases[] = {
        {notZip, L"tabNotZip", L"wizard-6-not-zip"},
        {noSkins, L"tabNoSkins", L"wizard-7-no-skins"},
        {dir.Path(), L"tabNotZip", nullptr},
    };

    CMainDialog wizard(&engine, places);
    Script script;
    script.Add("shown", [&] { return IsWindowVisible(wizard.GetOwnWindow()) != FALSE; });
    for (const Case& c : cases) {
        script.Add("choose", [&] {
            Type(c.path);
            Click(L"btnNext");
            return true;
        });
        script.Add("ended", [&] {
            if (Page() != c.page) return false;
            EXPECT_EQ(L"B-C", Buttons());
            if (c.shot) Shot(c.shot);
            Click(L"btnBack");
            return true;
        });
    }
    // An install that cannot write its skin says so on the last page.
    script.Add("choose package", [&] {
        Type(package);
        Click(L"btnNext");
        return true;
    });
    script.Add("install", [&] {
        if (Page() != L"tabSelectSkins") return false;
        Click(L"btnNext");
        return true;
    });
    script.Add("failed", [&] {
        if (Page() != L"tabFinished") return false;
        EXPECT_NE(std::wstring::npos, Text(L"finishedText").find(L"could not")) << xuitestName(Text(L"finishedText").c_str());
        EXPECT_NE(std::wstring::npos, Text(L"finishedText").find(L"\r\nBlue\r\n"));
        EXPECT_NE(std::wstring::npos, Text(L"finishedText").find(L"Long: the name of one of its files is too long"));
        Shot(L"wizard-8-install-failed");
        Click(L"btnBack");
        Type(tooLarge);
        Click(L"btnNext");
        return true;
    });
    script.Add("install too large", [&] {
        if (Page() != L"tabSelectSkins") return false;
        Click(L"btnNext");
        return true;
    });
    script.Add("too large", [&] {
        if (Page() != L"tabFinished") return false;
        EXPECT_EQ(L"B-C", Buttons());
        EXPECT_NE(std::wstring::npos, Text(L"finishedText").find(L"(2 MB for one file, 3 MB in all)"))
            << xuitestName(Text(L"finishedText").c_str());
        EXPECT_EQ(Tree(), qlntest::ReadTree(skins + L"qln"));
        Shot(L"wizard-9-too-large");
        SendMessageW(wizard.GetOwnWindow(), WM_CLOSE, 0, 0);  // the close box, once nothing runs
        return true;
    });
    EXPECT_EQ(IDCANCEL, Run(&wizard, &script));
}

// Closing the wizard while a job runs stops the job: the worker is told, joined, and the
// window goes at once, leaving no half-installed skin and no temporary file.
TEST_F(WizardTest, ClosingStopsARunningJob) {
    ASSERT_TRUE(qlntest::WriteZip(package, Package()));
    struct Case {
        const wchar_t* page;
        bool closeBox;  // else the Close button
        INT_PTR result;
    } cases[] = {{L"tabFetchSkins", true, IDCANCEL}, {L"tabInstalSkins", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(xuitestName(c.page));
        CMainDialog wizard(&engine, places);
        m_wizard = &wizard;
        Script script(10000);
        // Right after the job starts, in the same step: a small job may end within a tick.
        auto close = [&] {
            EXPECT_EQ(c.page, Page()) << "the job ended before it could be stopped";
            EXPECT_TRUE(wizard.IsWorking());
            EXPECT_EQ(L"--C", Buttons());
            if (c.closeBox)
                SendMessageW(wizard.GetOwnWindow(), WM_CLOSE, 0, 0);
            else
                Click(L"btnClose");
        };
        script.Add("choose", [&] {
            if (!IsWindowVisible(wizard.GetOwnWindow())) return false;
            Type(package);
            Click(L"btnNext");
            if (c.closeBox) close();
            return true;
        });
        if (!c.closeBox) {
            script.Add("install", [&] {
                if (Page() != L"tabSelectSkins") return false;
                Click(L"btnNext");
                close();
                return true;
            });
        }
        script.Add("still open", [] { return false; });  // ends the wizard as stuck
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(c.result, script.Run(&wizard));
        EXPECT_LT(GetTickCount64() - start, 8000u);
        EXPECT_FALSE(wizard.IsWorking());
        EXPECT_EQ(Tree(), qlntest::ReadTree(temp));
        EXPECT_EQ(Tree(), qlntest::ReadTree(skins + L"qln"));
    }
}

// What the wizard's thread takes from its queue: the worker's notices, and when the mouse's
// button goes down on a window. Posted messages are taken before the user's input, so a
// worker that posts for every entry keeps a click waiting until its job ends.
struct QueueWatch {
    static inline HWND target = nullptr;
    static inline int notices = 0;
    static inline int noticesBeforeClick = -1;

    static LRESULT CALLBACK Hook(int code, WPARAM removed, LPARAM data) {
        const MSG* message = reinterpret_cast<const MSG*>(data);
        if (code == HC_ACTION && removed == PM_REMOVE) {
            if (message->message == CMainDialog::kJobMessage) ++notices;
            if (message->message == WM_LBUTTONDOWN && message->hwnd == target && noticesBeforeClick < 0)
                noticesBeforeClick = notices;
        }
        return CallNextHookEx(nullptr, code, removed, data);
    }
};

// A click on Close with the mouse during a large install is taken at once: the notices the
// worker posts meanwhile do not go before it, the install stops and leaves nothing.
TEST_F(WizardTest, AMouseClickOnCloseStopsALargeInstallAtOnce) {
    ASSERT_TRUE(qlntest::WriteZip(package, Package()));
    // Where the click lands among the notices varies: a few rounds, each must pass.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CMainDialog wizard(&engine, places);
        m_wizard = &wizard;
        Script script(20000);
        qln::UniqueHook hook;
        script.Add("choose", [&] {
            if (!IsWindowVisible(wizard.GetOwnWindow())) return false;
            Type(package);
            Click(L"btnNext");
            return true;
        });
        script.Add("install", [&] {
            if (Page() != L"tabSelectSkins") return false;
            QueueWatch::target = Window(L"btnClose");
            QueueWatch::notices = 0;
            QueueWatch::noticesBeforeClick = -1;
            hook.reset(SetWindowsHookExW(WH_GETMESSAGE, &QueueWatch::Hook, nullptr, GetCurrentThreadId()));
            EXPECT_TRUE(hook);
            Click(L"btnNext");
            return true;
        });
        // The user clicks while the install runs and reports; this step's timer comes only when
        // nothing else waits in the queue.
        script.Add("click", [&] {
            if (QueueWatch::notices < 3) return false;
            EXPECT_TRUE(wizard.IsWorking()) << "the install ended before the click";
            QueueWatch::notices = 0;
            SetForegroundWindow(wizard.GetOwnWindow());
            qlntest::ClickWithMouse(QueueWatch::target);
            return true;
        });
        script.Add("still open", [] { return false; });  // ends the wizard as stuck
        EXPECT_EQ(1, script.Run(&wizard));
        hook.reset();
        EXPECT_GE(QueueWatch::noticesBeforeClick, 0) << "the click never came";
        // One notice may be waiting when the click comes; the next waits for the spacing.
        EXPECT_LE(QueueWatch::noticesBeforeClick, 2);
        EXPECT_FALSE(wizard.IsWorking());
        EXPECT_EQ(Tree(), qlntest::ReadTree(temp));
        EXPECT_EQ(Tree(), qlntest::ReadTree(skins + L"qln"));
    }
}

// The launch bar's language: "LCID" in the profile's options, the language file in the
// "langs" folder beside the launch bar's registered server.
TEST_F(WizardTest, PagesInTheLaunchBarsLanguage) {
    const std::wstring profile = dir.File(L"profile\\");
    const std::wstring server = dir.File(L"launchbar\\qln.dll");
    ASSERT_TRUE(skintest::WriteFileAt(profile + L"options.xml",
                                      "<?xml version=\"1.0\"?><quillon><qln LCID=\"1031\"/></quillon>"));
    ASSERT_TRUE(skintest::WriteFileAt(
        dir.File(L"launchbar\\langs\\1031\\installskins.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>\n"
        "  <string id=\"main-1\" attr=\"caption\" loc=\"Skins f\xC3\xBCr Quillon und Plugins installieren\"/>\n"
        "  <string id=\"main-3\" attr=\"value\" loc=\"Skin-Paket:\"/>\n"
        "  <string id=\"main-18\" attr=\"label\" loc=\"&amp;Weiter &gt;\"/>\n"
        "  <string id=\"main-19\" attr=\"label\" loc=\"Schlie\xC3\x9F" "en\"/>\n"
        "</strings>\n"));
    // The server key lives under a root of the test's own, in place of the classes root.
    HKEY classes = nullptr;
    const std::wstring root = L"Software\\QlnThemerTests\\Classes";
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &classes, nullptr));
    HKEY serverKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(classes, L"CLSID\\{FC712CA0-A945-11D4-A594-956F6349FC18}\\InprocServer32",
                                             0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &serverKey, nullptr));
    RegSetValueExW(serverKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                   static_cast<DWORD>((server.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(serverKey);

    struct Case {
        bool key;
        const wchar_t* caption;
        const wchar_t* label;
        const wchar_t* next;
        const wchar_t* shot;
    } cases[] = {
        {true, L"Skins f\u00fcr Quillon und Plugins installieren", L"Skin-Paket:", L"&Weiter >", L"wizard-german"},
        {false, L"Install skins for Quillon and plugins", L"Skin package:", L"&Next >", nullptr},
    };
    for (const Case& c : cases) {
        if (!c.key) RegDeleteTreeW(classes, L"CLSID");
        CMyXUIEngine language(GetModuleHandleW(nullptr));
        EXPECT_EQ(c.key ? 4 : 0, LoadThemerLanguage(language, profile, classes));
        CMainDialog wizard(&language, places);
        Script script;
        script.Add("texts", [&] {
            if (!IsWindowVisible(wizard.GetOwnWindow())) return false;
            wchar_t text[128] = {};
            GetWindowTextW(wizard.GetOwnWindow(), text, 128);
            EXPECT_STREQ(c.caption, text);
            GetWindowTextW(Window(L"btnNext"), text, 128);
            EXPECT_STREQ(c.next, text);
            bool found = false;
            std::pair<const wchar_t*, bool*> wanted(c.label, &found);
            EnumChildWindows(wizard.GetOwnWindow(), &FindText, reinterpret_cast<LPARAM>(&wanted));
            EXPECT_TRUE(found);
            if (c.shot) Shot(c.shot);
            wizard.EndWith(1);
            return true;
        });
        EXPECT_EQ(1, Run(&wizard, &script));
    }
    RegCloseKey(classes);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QlnThemerTests");
}

// The program: it opens the launch bar's event, shows the wizard, and sets the event
// however the wizard was closed; it always ends with 0.
TEST(ThemerProgram, ClosedAtOnceItStillSetsTheEvent) {
    qln::UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, kSkinInstalledEvent));
    ASSERT_TRUE(event.get());
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    std::wstring command = L"..\\qlnthemer.exe ignored \"command line\"";
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    ProcessWindow find = {pi.dwProcessId, nullptr};
    const bool shown = qlntest::PumpUntil(
        [&] {
            EnumWindows(&FindProcessWindow, reinterpret_cast<LPARAM>(&find));
            return find.window != nullptr;
        },
        30000);
    EXPECT_TRUE(shown);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(event.get(), 0));
    if (shown) PostMessageW(find.window, WM_CLOSE, 0, 0);
    DWORD code = 1;
    EXPECT_TRUE(qlntest::FinishProcess(pi.hProcess, 30000, &code));
    EXPECT_EQ(0u, code);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(event.get(), 0));
}

// Skins of plug-ins go below the program files: Windows must start it elevated.
TEST(ThemerProgram, AsksForAdministratorRights) {
    EXPECT_EQ("requireAdministrator", qlntest::ManifestExecutionLevel(qlntest::FromUnixPath(QLNTHEMER_EXE)));
}

}  // namespace
