// Reading descriptions into element trees: attributes by the library's value rules,
// control ids, the factory's choices, searches and inherited flags.
#include <gtest/gtest.h>

#include <string>

#include "XUIBox.h"
#include "XUIDialog.h"
#include "XUITestHarness.h"
#include "qlntest.h"

namespace {

// Tests that write a description to a temporary file, load it into a CXUIDialog and check the tree
// that results: control ids, lookups, attribute values, inherited flags, localized captions and
// the window style of the dialog. Read replaces m_dialog on every call, so a test can load several
// descriptions in turn and only the last one stays. Members are destroyed in reverse order of
// declaration, so m_dialog goes before the engine it holds a pointer to, and the COM scope is
// built first and destroyed last.
class ElementTest : public testing::Test {
protected:
    // Reads a description given as UTF-8 text into m_dialog.
    void Read(const std::string& xml) {
        // The file name is fixed, so each Read overwrites the previous description.
        std::wstring path = m_dir.File(L"description.xml");
        ASSERT_TRUE(qlntest::WriteFileBytes(path, xml));
        m_dialog.reset(new CXUIDialog(path.c_str(), &m_engine, nullptr));
        // A failed ASSERT here returns only from Read, not from the calling test, which then runs
        // on; LoadFromURL returns 1 on success.
        ASSERT_EQ(1, m_dialog->LoadFromURL(path.c_str(), L"dialog", nullptr));
    }
    // Returns -1 for an id that is not found, so a missing element fails the comparison instead of
    // dereferencing null.
    int ControlId(const wchar_t* id) {
        CXUIElement* element = m_dialog->FindById(id);
        return element ? element->GetControlId() : -1;
    }

    xuitest::ComScope m_com;
    qlntest::TempDir m_dir{L"xuielement"};
    xuitest::CRecordingEngine m_engine;
    std::unique_ptr<CXUIDialog> m_dialog;
};

TEST_F(ElementTest, ControlIdsFollowDocumentOrderParentsFirst) {
    Read("<dialog id='d'>"
         "  <box id='a'><spacer id='a1'/><probe id='a2'/></box>"
         "  <nonsense id='x'><box id='x1'/></nonsense>"
         "  <!-- comment -->text"
         "  <hbox id='b'/>"
         "</dialog>");
    // Ids start at 100 with the dialog and count up depth first, each parent before its children.
    EXPECT_EQ(100, ControlId(L"d"));
    EXPECT_EQ(101, ControlId(L"a"));
    EXPECT_EQ(102, ControlId(L"a1"));
    EXPECT_EQ(103, ControlId(L"a2"));
    EXPECT_EQ(104, ControlId(L"b")) << "an unknown element and its subtree take no ids";
    // The unknown tag's children are skipped too, even the known box inside it.
    EXPECT_EQ(nullptr, m_dialog->FindById(L"x"));
    EXPECT_EQ(nullptr, m_dialog->FindById(L"x1"));
    // Comments and text make no children, so only a and b remain.
    EXPECT_EQ(2, m_dialog->GetChildCount());
    EXPECT_EQ(m_dialog->FindById(L"a"), m_dialog->FindByControlId(101));
}

TEST_F(ElementTest, SearchesAndTreeLinks) {
    Read("<dialog><box id='first'><box id='Twice'/></box><box id='twice'/></dialog>");
    CXUIElement* first = m_dialog->FindById(L"first");
    ASSERT_NE(nullptr, first);
    // Depth first in document order, ignoring letter case.
    EXPECT_EQ(first->GetChild(0), m_dialog->FindById(L"TWICE"));
    EXPECT_EQ(nullptr, m_dialog->FindById(nullptr));
    EXPECT_EQ(nullptr, m_dialog->FindById(L"none"));
    // No element has a window yet: a null window must not find the first of them.
    EXPECT_EQ(nullptr, m_dialog->FindByWindow(nullptr));
    CXUIElement* second = m_dialog->GetChild(1);
    // The second child's previous sibling is the first, and the first child has none.
    EXPECT_EQ(first, second->PreviousSibling());
    EXPECT_EQ(nullptr, first->PreviousSibling());
    // GetRoot climbs from a grandchild all the way to the dialog.
    EXPECT_EQ(m_dialog.get(), first->GetChild(0)->GetRoot());
}

TEST_F(ElementTest, AttributeValueRules) {
    Read("<dialog>"
         "  <box id='plain'/>"
         "  <box id='set' hidden='TRUE' disabled='False' orient='Vertical' span='3' hFlex='2' vFlex=' 4'"
         "       columns='x12' width='30'/>"
         "  <box id='odd' hidden='yes' disabled='1' orient='diagonal' span='' hFlex='1.6'/>"
         "  <vbox id='vbox' orient='horizontal'/>"
         "  <hbox id='hbox' orient='vertical'/>"
         "  <box id='inner' hidden='false'/>"
         "</dialog>");
    CXUIElement* plain = m_dialog->FindById(L"plain");
    CXUIElement* set = m_dialog->FindById(L"set");
    CXUIElement* odd = m_dialog->FindById(L"odd");
    ASSERT_TRUE(plain && set && odd);
    // With no attributes an element is shown, horizontal and spans 1.
    EXPECT_EQ(0, plain->IsHidden());
    EXPECT_FALSE(plain->IsVertical());
    EXPECT_EQ(1, plain->GetSpan());
    // Boolean and orient words match ignoring case: TRUE, False and Vertical all count.
    EXPECT_EQ(1, set->IsHidden());
    EXPECT_EQ(0, set->IsDisabled());
    EXPECT_TRUE(set->IsVertical());
    EXPECT_EQ(3, set->GetSpan());
    EXPECT_EQ(2, set->GetHFlex());
    // A leading space before a number is accepted, so ' 4' reads as 4.
    EXPECT_EQ(4, set->GetVFlex());
    EXPECT_EQ(30, set->GetWidthUnits());
    // Words outside the lists keep the defaults; integers convert as variants.
    EXPECT_EQ(0, odd->IsHidden());
    EXPECT_EQ(0, odd->IsDisabled());
    EXPECT_FALSE(odd->IsVertical());
    // An empty span keeps the default of 1.
    EXPECT_EQ(1, odd->GetSpan());
    // '1.6' rounds to 2 rather than truncating to 1.
    EXPECT_EQ(2, odd->GetHFlex());
    // The tag's direction wins over "orient".
    EXPECT_TRUE(m_dialog->FindById(L"vbox")->IsVertical());
    EXPECT_FALSE(m_dialog->FindById(L"hbox")->IsVertical());
}

TEST_F(ElementTest, HiddenAndDisabledAreInherited) {
    Read("<dialog><box id='outer' hidden='true' disabled='true'><box id='inner'/></box></dialog>");
    CXUIElement* outer = m_dialog->FindById(L"outer");
    CXUIElement* inner = m_dialog->FindById(L"inner");
    // outer is hidden and disabled, so inner reports both though it sets neither.
    EXPECT_EQ(1, inner->IsHidden());
    inner->SetHidden(false);
    EXPECT_EQ(1, inner->IsHidden()) << "a hidden ancestor keeps it hidden";
    outer->SetHidden(false);
    // Once the ancestor is shown, inner's own flag, cleared earlier, decides.
    EXPECT_EQ(0, inner->IsHidden());
    EXPECT_EQ(1, inner->IsDisabled());
    outer->SetDisabled(false);
    EXPECT_EQ(0, inner->IsDisabled());
}

TEST_F(ElementTest, LocalizedAttributesFallBackToTheirOwnValue) {
    std::wstring path = m_dir.File(L"lang.xml");
    ASSERT_TRUE(qlntest::WriteFileBytes(
        path, "<strings><string id='dlg' attr='caption' loc='\xC3\x9C" "bersetzt'/></strings>"));
    // The string table is filled before any Read, and each dialog looks its caption up there.
    m_engine.LoadStrings(path.c_str());
    // locid 'DLG' matches the record id 'dlg' ignoring case, and the attribute name matches the
    // record's attr.
    Read("<dialog locid='DLG' caption='Translated'/>");
    EXPECT_STREQ(L"\u00DCbersetzt", m_dialog->GetCaption());
    // No record has this locid, so the caption falls back to the attribute's own text.
    Read("<dialog locid='other' caption='Translated'/>");
    EXPECT_STREQ(L"Translated", m_dialog->GetCaption());
    Read("<dialog/>");
    // With neither a locid nor a caption, GetCaption is null, not an empty string.
    EXPECT_EQ(nullptr, m_dialog->GetCaption());
}

TEST_F(ElementTest, DialogAttributesMakeTheWindowStyle) {
    // Bits every dialog gets, whatever its attributes say.
    const DWORD always = WS_POPUP | WS_VISIBLE | DS_SHELLFONT;
    // An unknown border word such as 'bogus' keeps the default modal frame, 'thin' drops it,
    // 'Resizing' swaps it for a thick frame; titleBar='no' is not an accepted word, so the caption
    // stays.
    const struct {
        const char* attributes;
        DWORD expected;
    } cases[] = {
        {"", always | WS_SYSMENU | WS_CAPTION | DS_MODALFRAME},
        {"sysMenu='false' titleBar='false' border='none'", always},
        {"border='thin' titleBar='no'", always | WS_SYSMENU | WS_CAPTION},
        {"border='Resizing' minimizeBox='true' maximizeBox='true'",
         always | WS_SYSMENU | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
        {"border='bogus' contextHelp='true' clipChildren='true' clipSiblings='true'",
         always | WS_SYSMENU | WS_CAPTION | DS_MODALFRAME | DS_CONTEXTHELP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Each case reloads m_dialog, so GetStyle reads a fresh dialog.
        Read(std::string("<dialog ") + c.attributes + "/>");
        EXPECT_EQ(c.expected, m_dialog->GetStyle());
    }
}

}  // namespace
