// The page, list, chooser, progress and date controls together: every page shown and
// run again without leaking, and the description in xuirun for a screenshot.
#include "ControlTestSupport.h"

#include <commctrl.h>

#include "GuiCounts.h"
#include "XUITabBox.h"
#include "XUITabSwitcher.h"

namespace controltest {
namespace {

TEST_F(ControlTest, RunningThePagesAgainLeaksNoGdiObjectsAndNoWindows) {
    CLoggingDialog dialog(L"res:pages.xml", &m_engine);
    dialog.stepMs = 10;
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUIElement* switcher = d.FindById(L"switcher");
        for (int page : {2, 1, 2}) {
            switcher->SetValue(page);
            RedrawWindow(d.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
        d.FindById(L"tabbox")->SetValue(1);
        d.FindById(L"tabbox")->SetValue(0);
        SendMessageW(d.WindowOf(L"switcher"), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // hover look
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        if (d.initCount == 1) qlntest::SaveScreenshot(d.Window(), L"xui-pages-settings");
        d.EndWith(IDOK);
    });
    // The first run fills the caches a process keeps (classes, themes, common controls);
    // the system colour brushes are made on first request, whichever run asks.
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    for (int colour = 0; colour <= COLOR_MENUBAR; ++colour) GetSysColorBrush(colour);
    const qlntest::GuiCounts before = qlntest::CountGuiObjects();
    for (int run = 0; run < 3; ++run) ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ(before, qlntest::CountGuiObjects());
    EXPECT_EQ(4, dialog.initCount);
}

TEST_F(ControlTest, PagesRunInXuirun) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.rfind(L'\\') + 1);
    const std::wstring log = m_dir.File(L"pages.log");
    DWORD exitCode = 0;
    ASSERT_TRUE(qlntest::RunProcess(L"\"" + folder + L"xuirun.exe\" res:pages.xml --screenshot xui-pages "
                                    L"--close-after 400 --log \"" + log + L"\"",
                                    60000, &exitCode));
    EXPECT_EQ(static_cast<DWORD>(IDCANCEL), exitCode);
    std::string text;
    ASSERT_TRUE(qlntest::ReadFileBytes(log, &text));
    EXPECT_NE(std::string::npos, text.find("skins tab-init 0\nskins tab-activate 0")) << text;
    EXPECT_NE(std::string::npos, text.find("DrawImage skins 0 0 16 16")) << text;
}

}  // namespace
}  // namespace controltest
