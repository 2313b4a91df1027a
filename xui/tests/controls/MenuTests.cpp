// Menus described in XML: a popup run by a button through the menu seam and by keys in
// a real menu, submenus, check and enable states, the menu bar, and menus that go with
// the dialog's run.
#include "ControlTestSupport.h"

#include "XUIMenus.h"

namespace {

using controltest::Count;
using controltest::FakeSystem;
using controltest::Id;
using xuitest::CLoggingDialog;

// Fixture for the menu tests; FakeSystem::Get() is one shared object, so the counts checked here,
// such as trackedMenus and menuOwners, only hold if each test starts from a reset fake.
class MenuTest : public controltest::ControlTest {
protected:
    void SetUp() override { FakeSystem::Get().Reset(); }

    // A button running a popup with an item, a separator, an item without a label, a
    // submenu and a child that is no menu entry.
    std::wstring PopupDialog() {
        // Describe turns the XML into a description that CLoggingDialog loads, and the result is
        // passed as the dialog's source. The popup has five children, but four are menu entries.
        return Describe(
            "<dialog><button id='open' label='Open'>"
            "<menupopup id='popup'>"
            "  <menuitem id='first' label='First' default='true'/>"
            "  <menuseparator id='line'/>"
            "  <menuitem id='bare'/>"
            "  <spacer id='stray'/>"
            "  <menupopup id='sub' label='More'><menuitem id='deep' label='Deep' radio='true'/></menupopup>"
            "</menupopup></button></dialog>");
    }
};

// Reads an entry's label by position (TRUE means by position), up to 63 characters. The buffer is
// zeroed first, so an entry with no string gives an empty text rather than garbage.
std::wstring ItemText(HMENU menu, UINT position) {
    wchar_t text[64] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 64;
    GetMenuItemInfoW(menu, position, TRUE, &info);
    return text;
}

// Fetches type, command id, state and submenu handle for the entry at a position. The struct
// starts zeroed, so any field the call does not fill reads as 0.
MENUITEMINFOW ItemInfo(HMENU menu, UINT position) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU;
    GetMenuItemInfoW(menu, position, TRUE, &info);
    return info;
}

TEST_F(MenuTest, PopupEntriesSubmenuAndStates) {
    xui::ScopedSystemCalls calls(FakeSystem::Get().Table());
    CLoggingDialog dialog(PopupDialog().c_str(), &m_engine);
    // Steps run while DoModal is live, so the popup's HMENU exists only inside them and must be
    // inspected here.
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUIMenuPopup* popup = static_cast<CXUIMenuPopup*>(d.FindById(L"popup"));
        CXUIMenuPopup* sub = static_cast<CXUIMenuPopup*>(d.FindById(L"sub"));
        HMENU menu = popup->GetMenu();
        ASSERT_TRUE(IsMenu(menu));
        // The spacer is no entry: it must not turn the popup into its own submenu.
        ASSERT_EQ(4, GetMenuItemCount(menu));
        EXPECT_EQ(L"First", ItemText(menu, 0));
        const MENUITEMINFOW first = ItemInfo(menu, 0);
        // Each entry's command id is the control id of the element it came from, which lets
        // commands find items by id.
        EXPECT_EQ(static_cast<UINT>(d.FindById(L"first")->GetControlId()), first.wID);
        EXPECT_TRUE(first.fState & MFS_DEFAULT);
        EXPECT_TRUE(ItemInfo(menu, 1).fType & MFT_SEPARATOR);
        EXPECT_EQ(L"", ItemText(menu, 2)) << "an item without a label has an empty text";
        const MENUITEMINFOW more = ItemInfo(menu, 3);
        EXPECT_EQ(sub->GetMenu(), more.hSubMenu);
        // Checks that the "More" entry holds a separate menu, so the popup did not nest itself.
        EXPECT_NE(menu, more.hSubMenu);
        EXPECT_EQ(L"More", ItemText(menu, 3));
        EXPECT_TRUE(ItemInfo(sub->GetMenu(), 0).fType & MFT_RADIOCHECK);

        // Commands work by command id, so the outer popup reaches the submenu's item.
        const int deep = d.FindById(L"deep")->GetControlId();
        popup->FireEvent(L"check-menu-item", deep, nullptr);
        EXPECT_TRUE(GetMenuState(sub->GetMenu(), deep, MF_BYCOMMAND) & MF_CHECKED);
        // SetValue(0) on the item element clears the check that the event set, so value and check
        // state follow each other.
        d.FindById(L"deep")->SetValue(0);
        EXPECT_FALSE(GetMenuState(sub->GetMenu(), deep, MF_BYCOMMAND) & MF_CHECKED);
        popup->FireEvent(L"disable-menu-item", deep, nullptr);
        // MF_BYCOMMAND searches submenus, so the outer menu finds "deep" through the "More" entry.
        EXPECT_TRUE(GetMenuState(menu, deep, MF_BYCOMMAND) & MF_GRAYED);
        d.FindById(L"first")->SetDisabled(true);
        EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
        d.FindById(L"first")->SetDisabled(false);
        EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
        // Ends the run with IDOK, which DoModal returns below.
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // Every command above was sent to the popup itself, so none of it may reach the dialog's event
    // log.
    EXPECT_TRUE(dialog.events.empty()) << "menu commands answered by the popup do not climb";
}

// menuCommand is the id the fake returns from tracking the popup. A pick logs the item's click
// before the button's own click. With 0, meaning dismissed, only the button's click is logged, and
// each click tracks one menu.
TEST_F(MenuTest, APickRaisesClickedOnceAndDismissingNothing) {
    xui::ScopedSystemCalls calls(FakeSystem::Get().Table());
    CLoggingDialog dialog(PopupDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        FakeSystem::Get().menuCommand = d.FindById(L"deep")->GetControlId();
        SendMessageW(d.WindowOf(L"open"), BM_CLICK, 0, 0);
        // Reset to 0 so the second click dismisses the menu without a pick.
        FakeSystem::Get().menuCommand = 0;
        SendMessageW(d.WindowOf(L"open"), BM_CLICK, 0, 0);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"deep clicked 0", L"open clicked 0", L"open clicked 0"}), dialog.events);
    EXPECT_EQ(2u, FakeSystem::Get().trackedMenus.size());
}

// menuKeys feed a real menu loop key by key. Down then Return picks the first entry. Escape closes
// with nothing picked, so only the button's click is logged.
TEST_F(MenuTest, RealMenuDrivenByKeys) {
    xui::ScopedSystemCalls calls(FakeSystem::Get().Table());
    CLoggingDialog dialog(PopupDialog().c_str(), &m_engine);
    HWND owner = nullptr;
    dialog.steps.push_back([&owner](CLoggingDialog& d) {
        owner = d.Window();
        FakeSystem::Get().menuKeys = {VK_DOWN, VK_RETURN};
        SendMessageW(d.WindowOf(L"open"), BM_CLICK, 0, 0);
        FakeSystem::Get().menuKeys = {VK_ESCAPE};
        SendMessageW(d.WindowOf(L"open"), BM_CLICK, 0, 0);
        // Up from nothing selected wraps to the last entry, the submenu; Right opens it.
        FakeSystem::Get().menuKeys = {VK_UP, VK_RIGHT, VK_RETURN};
        SendMessageW(d.WindowOf(L"open"), BM_CLICK, 0, 0);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"first clicked 0", L"open clicked 0", L"open clicked 0", L"deep clicked 0",
                                         L"open clicked 0"}),
              dialog.events);
    // One owner is recorded per click, and there were three clicks.
    ASSERT_EQ(3u, FakeSystem::Get().menuOwners.size());
    EXPECT_EQ(owner, FakeSystem::Get().menuOwners[0]) << "the menu belongs to the dialog window";
}

TEST_F(MenuTest, MenuBarChoiceReachesTheDialog) {
    const std::wstring path = Describe(
        "<dialog width='160' height='60'><menubar id='bar'>"
        "  <menupopup id='file' label='File'><menuitem id='quit' label='Quit'/></menupopup>"
        "  <menuitem id='help' label='Help'/>"
        "</menubar><label id='text' value='Body'/></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUIMenuBar* bar = static_cast<CXUIMenuBar*>(d.FindById(L"bar"));
        ASSERT_NE(nullptr, bar->GetMenu());
        // The bar is attached to the dialog window as its menu.
        EXPECT_EQ(bar->GetMenu(), GetMenu(d.Window()));
        // Two top-level entries: the "File" popup and the "Help" item.
        EXPECT_EQ(2, GetMenuItemCount(bar->GetMenu()));
        // A menu bar does not answer the menu commands: they reach the dialog.
        d.FindById(L"help")->SetValue(1);
        // F10 opens the bar on "File"; Down opens its popup on "Quit".
        controltest::QueueMenuKeys({VK_DOWN, VK_RETURN});
        // Posted, not sent, so the keyboard menu starts from the dialog's own message loop after
        // this step returns.
        PostMessageW(d.Window(), WM_SYSCOMMAND, SC_KEYMENU, 0);
    });
    // Empty steps keep the dialog running while the posted menu loop and its queued keys play out
    // before the run ends.
    for (int i = 0; i < 10; ++i) dialog.steps.push_back([](CLoggingDialog&) {});
    dialog.steps.push_back([](CLoggingDialog& d) { d.EndWith(IDOK); });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // SetValue(1) on an item of the bar is reported once, as the bar's check-menu-item event with
    // that item's id.
    EXPECT_EQ(1u, Count(dialog.events, L"bar check-menu-item " + Id(dialog.FindById(L"help"))));
    // Picking "Quit" reaches the dialog as a command from no element, logged among the unhandled
    // messages.
    EXPECT_EQ(1u, Count(dialog.unhandled, L"(none) command " + Id(dialog.FindById(L"quit"))));
}

TEST_F(MenuTest, EveryRunsMenusGoWithIt) {
    const std::wstring path = Describe(
        "<dialog><menubar id='bar'><menupopup id='file' label='File'><menuitem id='quit' label='Quit'/>"
        "</menupopup></menubar>"
        "<button id='open' label='Open'><menupopup id='popup'><menupopup id='sub' label='Sub'>"
        "<menuitem id='deep' label='Deep'/></menupopup></menupopup></button></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    std::vector<HMENU> seen;
    // Captures seen by reference, so both runs add to the same vector; each run adds four handles,
    // for popup, sub, file and bar.
    auto collect = [&seen](CLoggingDialog& d) {
        for (const wchar_t* id : {L"popup", L"sub"})
            seen.push_back(static_cast<CXUIMenuPopup*>(d.FindById(id))->GetMenu());
        seen.push_back(static_cast<CXUIMenuPopup*>(d.FindById(L"file"))->GetMenu());
        seen.push_back(static_cast<CXUIMenuBar*>(d.FindById(L"bar"))->GetMenu());
        d.EndWith(IDOK);
    };
    dialog.steps.push_back(collect);
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    ASSERT_EQ(4u, seen.size());
    // After DoModal returns, every menu made for the run must be destroyed.
    for (HMENU menu : seen) EXPECT_FALSE(IsMenu(menu)) << "a menu of the first run outlived it";
    // The step list is replaced with just collect, so the second run collects once more.
    dialog.steps.assign(1, collect);
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // Four handles from each run; the loop below checks that the first run's handles are still
    // gone too.
    ASSERT_EQ(8u, seen.size());
    for (HMENU menu : seen) EXPECT_FALSE(IsMenu(menu));
}

}  // namespace
