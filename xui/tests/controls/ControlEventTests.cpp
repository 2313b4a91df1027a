// What the controls do when used: the events they raise and with which sender, their
// values and texts, the action elements nested in them, and data bindings through them.
#include "ControlTestSupport.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include "XUIDataBinding.h"

namespace controltest {
namespace {

using Events = std::vector<std::wstring>;

// Sends a click the way a person's click arrives: BN_CLICKED from the button itself.
void Click(CLoggingDialog& d, const wchar_t* id) { SendMessageW(d.WindowOf(id), BM_CLICK, 0, 0); }

// One WM_CHAR per character with a repeat count of 1, so the control handles the text as if typed;
// no WM_KEYDOWN is sent.
void Type(HWND window, const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) SendMessageW(window, WM_CHAR, *c, 1);
}

// IsWindowEnabled returns a BOOL; comparing with FALSE turns it into a bool.
bool Enabled(CLoggingDialog& d, const wchar_t* id) { return IsWindowEnabled(d.WindowOf(id)) != FALSE; }

TEST_F(ControlTest, ButtonsRunTheirActionsBeforeClickedAndCancelEndsTheDialog) {
    CLoggingDialog dialog(Describe("<dialog>"
                                   "<button id='go' label='Go'><disabler applyto='name' intval='0'/></button>"
                                   "<textbox id='name'/>"
                                   "<button id='cancel' dlgType='cancel' label='Cancel'/>"
                                   "</dialog>")
                              .c_str(),
                          &m_engine);
    // Written inside the step and checked once DoModal returns.
    bool disabledAtClick = false;
    dialog.steps.push_back([&disabledAtClick](CLoggingDialog& d) {
        EXPECT_TRUE(Enabled(d, L"name"));
        // The disabler has run by the time the dialog hears the click.
        Click(d, L"go");
        // Read straight after the click, before anything else in the step could touch the box.
        disabledAtClick = !Enabled(d, L"name");
        EXPECT_EQ(Events{L"go clicked 0"}, d.events);
        Click(d, L"cancel");  // no handler answers: the dialog's IDCANCEL path ends it
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr));
    EXPECT_TRUE(disabledAtClick);
    EXPECT_EQ((Events{L"go clicked 0", L"cancel clicked 0"}), dialog.events);
    // The cancel button's IDCANCEL reached the dialog as its only close request and ended DoModal
    // with it.
    EXPECT_EQ(std::vector<int>{IDCANCEL}, dialog.closeRequests);
}

TEST_F(ControlTest, TextBoxRaisesChangedForTypingOnlyAndIsNullWhenEmpty) {
    CLoggingDialog dialog(Describe("<dialog><textbox id='name' value='start' maxlength='8'/></dialog>").c_str(),
                          &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUIElement* box = d.FindById(L"name");
        EXPECT_STREQ(L"start", box->GetText());
        box->SetText(L"set");
        // SetValue writes the number as the box's text, and GetValue reads 42 back.
        box->SetValue(42);
        EXPECT_TRUE(d.events.empty()) << "SetText and SetValue raise nothing";
        EXPECT_EQ(42, box->GetValue());
        // An empty text reads as null, and as the value 0.
        box->SetText(L"");
        EXPECT_EQ(nullptr, box->GetText());
        EXPECT_EQ(0, box->GetValue());
        // Ten characters against maxlength 8: the edit takes only the first eight.
        Type(d.WindowOf(L"name"), L"abcdefghij");
        EXPECT_STREQ(L"abcdefgh", box->GetText()) << "maxlength limits typing";
        ASSERT_GE(d.events.size(), 8u);
        // Every event logged was the box's "changed"; SetText and SetValue before added none.
        EXPECT_EQ(d.events.size(), static_cast<size_t>(std::count(d.events.begin(), d.events.end(), L"name changed 0")));
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ControlTest, ComboBoxSelectsByDataAndTextAndCompletesTypedText) {
    // 300 characters, as a wide string to compare with and a narrow one for the description.
    const std::wstring longItem(300, L'L');
    const std::string longLabel(300, 'L');
    CLoggingDialog dialog(Describe("<dialog>"
                                   "<combobox id='colour'><listitem label='Red' value='1'/>"
                                   "<listitem label='Green' value='2'/><listitem label='" +
                                   longLabel +
                                   "' value='3'/></combobox>"
                                   "<combobox id='font' editable='true' autoComplete='true'>"
                                   "<listitem label='Tahoma' value='1'/><listitem label='Times' value='2'/>"
                                   "<listitem label='Verdana' value='3'/></combobox>"
                                   "</dialog>")
                              .c_str(),
                          &m_engine);
    dialog.steps.push_back([&longItem](CLoggingDialog& d) {
        CXUIElement* colour = d.FindById(L"colour");
        // With no item selected the value is -1 and the text null.
        EXPECT_EQ(-1, colour->GetValue()) << "nothing selected";
        EXPECT_EQ(nullptr, colour->GetText());
        // SetValue selects the item whose value is 3, here the long one.
        colour->SetValue(3);
        EXPECT_EQ(longItem, colour->GetText()) << "an item longer than any fixed buffer comes back whole";
        // SetText selects by label regardless of case: "gREEN" picks Green, value 2.
        colour->SetText(L"gREEN");
        EXPECT_EQ(2, colour->GetValue());
        colour->SetText(L"Purple");
        EXPECT_EQ(2, colour->GetValue()) << "an unknown text changes nothing";
        EXPECT_TRUE(d.events.empty());
        // VK_UP moves the selection from Green up to Red, and that user change raises the one
        // "changed".
        SendMessageW(d.WindowOf(L"colour"), WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(1, colour->GetValue());
        EXPECT_EQ(Events{L"colour changed 0"}, d.events);

        d.events.clear();
        CXUIElement* font = d.FindById(L"font");
        // The editable combo box has an Edit child, and typing goes there.
        HWND edit = FindWindowExW(d.WindowOf(L"font"), nullptr, L"Edit", nullptr);
        ASSERT_NE(nullptr, edit);
        // "v" completes to Verdana, the only label starting with it.
        Type(edit, L"v");
        EXPECT_STREQ(L"Verdana", font->GetText());
        EXPECT_EQ(3, font->GetValue());
        DWORD from = 0, to = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        // The typed "v" stays unselected and the completed "erdana", characters 1 to 7, is
        // selected.
        EXPECT_EQ(1u, from) << "the completed part is selected";
        EXPECT_EQ(7u, to);
        Type(edit, L"tI");  // replaces the selection: "vtI" begins no item
        EXPECT_EQ(-1, font->GetValue()) << xuitest::Narrow(TextOf(edit));
        SetWindowTextW(edit, L"");
        // After clearing, "TI" matches Times in a different letter case.
        Type(edit, L"TI");
        EXPECT_STREQ(L"Times", font->GetText()) << "matched in any letter case";
        // Five events since the earlier clear, the last of them from the font box.
        EXPECT_EQ(5u, d.events.size());
        EXPECT_EQ(L"font changed 0", d.events.back());
        // An editable box keeps a text that matches no item, and its value is then -1.
        font->SetText(L"Anything");
        EXPECT_STREQ(L"Anything", font->GetText());
        EXPECT_EQ(-1, font->GetValue());
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ControlTest, CheckBoxesAndRadioGroupsRaiseChangedFromTheRightSender) {
    CLoggingDialog dialog(Describe("<dialog orient='vertical'>"
                                   "<checkbox id='manual' auto='false' label='Manual'/>"
                                   "<checkbox id='auto' label='Auto'><disabler applyto='target' intval='1'/></checkbox>"
                                   "<radiogroup id='size'><radio id='small' value='1'/><radio id='large' value='2'/>"
                                   "  <radio id='big' value='2'/><disabler applyto='other' intval='1'/></radiogroup>"
                                   "<radiogroup id='mixed'><label value='x'/><radio id='late' value='5'/></radiogroup>"
                                   "<probe id='target'/><probe id='other'/>"
                                   "</dialog>")
                              .c_str(),
                          &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        Click(d, L"manual");
        EXPECT_EQ(0, d.FindById(L"manual")->GetValue()) << "not auto: a click does not toggle";
        // The auto check box toggles to 1, and its disabler, matching intval 1, disables the
        // target.
        Click(d, L"auto");
        EXPECT_EQ(1, d.FindById(L"auto")->GetValue());
        EXPECT_FALSE(Enabled(d, L"target"));
        d.FindById(L"auto")->SetValue(0);
        EXPECT_TRUE(Enabled(d, L"target")) << "SetValue runs the action children too";

        CXUIElement* size = d.FindById(L"size");
        EXPECT_EQ(0, size->GetValue()) << "nothing checked";
        // Clicking "small" makes the group's value 1, and the group's disabler for 1 disables
        // "other".
        Click(d, L"small");
        EXPECT_EQ(1, size->GetValue());
        EXPECT_FALSE(Enabled(d, L"other"));
        // The group, not the clicked radio, is the sender of "changed".
        EXPECT_EQ((Events{L"manual changed 0", L"auto changed 0", L"size changed 0"}), d.events);
        size->SetValue(2);
        // Both radios of value 2 are asked to check; the button control keeps one of a
        // group checked, and either answers the same value.
        EXPECT_EQ(0, d.FindById(L"small")->GetValue());
        EXPECT_EQ(1, d.FindById(L"big")->GetValue());
        EXPECT_EQ(2, size->GetValue());
        // Value 2 no longer matches the disabler's 1, so "other" is enabled again.
        EXPECT_TRUE(Enabled(d, L"other"));
        EXPECT_EQ(3u, d.events.size()) << "SetValue raises nothing";

        // Only the first radio of a group gets WS_GROUP, which starts the button control's group.
        EXPECT_NE(0, GetWindowLongPtrW(d.WindowOf(L"small"), GWL_STYLE) & WS_GROUP);
        EXPECT_EQ(0, GetWindowLongPtrW(d.WindowOf(L"large"), GWL_STYLE) & WS_GROUP);
        EXPECT_EQ(0, GetWindowLongPtrW(d.WindowOf(L"late"), GWL_STYLE) & WS_GROUP)
            << "a group whose first child is no radio starts no radio group";
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ControlTest, InvertedSliderAndSpinBoundToItsTextBox) {
    CLoggingDialog dialog(Describe("<dialog orient='vertical'>"
                                   "<slider id='opacity' invert='true' minValue='1' maxValue='255'/>"
                                   "<textbox id='count' size='6'><spin id='up' lower='0' upper='10' pos='4'/></textbox>"
                                   "<textbox id='left' size='6'><spin id='down' buddyalign='left'/></textbox>"
                                   "<hbox><spin id='free'/></hbox>"
                                   "</dialog>")
                              .c_str(),
                          &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUIElement* slider = d.FindById(L"opacity");
        HWND track = d.WindowOf(L"opacity");
        SendMessageW(track, TBM_SETPOS, TRUE, 1);
        // Inverted, the value is the maximum less the position: 255 - 1 = 254 and 255 - 255 = 0.
        EXPECT_EQ(254, slider->GetValue());
        SendMessageW(track, TBM_SETPOS, TRUE, 255);
        EXPECT_EQ(0, slider->GetValue());
        // SetValue(255) asks for position 255 - 255 = 0, which the trackbar clamps to its minimum
        // of 1.
        slider->SetValue(255);
        EXPECT_EQ(1, SendMessageW(track, TBM_GETPOS, 0, 0)) << "position 0 clamped to the minimum";
        // An arrow key moves the trackbar, which the dialog hears as an hscroll.
        SendMessageW(track, WM_KEYDOWN, VK_RIGHT, 0);
        ASSERT_FALSE(d.events.empty());
        EXPECT_EQ(0u, d.events.back().rfind(L"opacity hscroll ", 0)) << xuitest::Narrow(d.events.back());

        HWND up = d.WindowOf(L"up");
        // A spin inside a text box takes that box as its buddy; a spin anywhere else gets none.
        EXPECT_EQ(d.WindowOf(L"count"), reinterpret_cast<HWND>(SendMessageW(up, UDM_GETBUDDY, 0, 0)));
        EXPECT_EQ(nullptr, reinterpret_cast<HWND>(SendMessageW(d.WindowOf(L"free"), UDM_GETBUDDY, 0, 0)));
        const RECT box = d.ClientRectOf(L"count"), arrows = d.ClientRectOf(L"up");
        // Within two pixels, the arrows sit against the box's right edge, or against its left one
        // with buddyalign='left'.
        EXPECT_NEAR(box.right, arrows.left, 2) << "on the box's right edge";
        const RECT leftBox = d.ClientRectOf(L"left"), leftArrows = d.ClientRectOf(L"down");
        EXPECT_NEAR(leftBox.left, leftArrows.right, 2) << "on the box's left edge";
        int lower = 0, upper = 0;
        SendMessageW(d.WindowOf(L"down"), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                     reinterpret_cast<LPARAM>(&upper));
        // Without an upper attribute the range ends at INT_MAX.
        EXPECT_EQ(2147483647, upper);

        d.FindById(L"count")->SetText(L"4");
        d.events.clear();
        // VK_UP in the box steps its buddy spin from 4 to 5, inside the range 0 to 10.
        SendMessageW(d.WindowOf(L"count"), WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(5, d.FindById(L"count")->GetValue());
        ASSERT_EQ(2u, d.events.size());
        EXPECT_EQ(L"count changed 0", d.events[0]) << "the arrows write the text like typing";
        EXPECT_EQ(0u, d.events[1].rfind(L"up vscroll ", 0)) << "and the dialog hears the scroll";
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ControlTest, DisablersSendCommandsAndHelpActOnTheirSource) {
    CLoggingDialog dialog(Describe("<dialog>"
                                   "<textbox id='src'>"
                                   "  <disabler applyto='empty' type='emptystring'/>"
                                   "  <disabler applyto='full' type='nonemptystring'/>"
                                   "  <disabler applyto='seven' intval='7' disable='false'/>"
                                   "  <sendcmd sendto='target' cmd='next'/>"
                                   "  <sendcmd sendto='target' cmd='back' inViewerOnly='true'/>"
                                   "  <sendcmd sendto='nobody' cmd='next'/>"
                                   "  <openhelp topic='intro.html'/>"
                                   "</textbox>"
                                   "<probe id='empty'/><probe id='full'/><probe id='seven'/><probe id='target'/>"
                                   "</dialog>")
                              .c_str(),
                          &m_engine);
    // A text for the source and whether each probe should be disabled after it.
    struct Case {
        const wchar_t* text;
        bool emptyDisabled, fullDisabled, sevenDisabled;
    };
    // "emptystring" disables its target for an empty text, "nonemptystring" for any other, and the
    // intval 7 one with disable='false' leaves its target enabled only while the value is 7.
    const Case cases[] = {
        {L"", true, false, true},
        {L"7", false, true, false},
        {L"x", false, true, true},
    };
    // cases and this are captured by reference; the step runs inside DoModal while both still
    // exist.
    dialog.steps.push_back([&cases, this](CLoggingDialog& d) {
        CXUIElement* source = d.FindById(L"src");
        for (const Case& c : cases) {
            SCOPED_TRACE(xuitest::Narrow(c.text));
            source->SetText(c.text);
            EXPECT_EQ(c.emptyDisabled, !Enabled(d, L"empty"));
            EXPECT_EQ(c.fullDisabled, !Enabled(d, L"full"));
            EXPECT_EQ(c.sevenDisabled, !Enabled(d, L"seven"));
        }
        auto* target = static_cast<xuitest::CProbeElement*>(d.FindById(L"target"));
        // Each of the three SetText calls ran every action child: the first sendcmd sent "next",
        // the inViewerOnly one did nothing with inViewer 0, and "nobody" reached no element.
        EXPECT_EQ((Events{L"next", L"next", L"next"}), target->commands) << "inViewerOnly: not outside a viewer";
        m_engine.inViewer = 1;
        source->SetText(L"y");
        // With inViewer set, the next SetText sends "back" as well.
        EXPECT_EQ((Events{L"next", L"next", L"next", L"next", L"back"}), target->commands);
        // One help request per SetText: three from the loop and one more.
        EXPECT_EQ(4u, m_engine.helps.size());
        EXPECT_EQ(L"intro.html 0 1", m_engine.helps.back()) << "with the dialog's window";
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ControlTest, CheckBoxRunsItsActionsBeforeItHasAWindow) {
    // A check box alone, loaded without any dialog.
    const std::wstring path = Describe("<checkbox id='c'><disabler applyto='c' intval='0'/></checkbox>");
    // Made with no parent and no window; the test owns it and deletes it at the end.
    CXUIElement* box = m_engine.CreateElement(L"checkbox", nullptr);
    ASSERT_NE(nullptr, box);
    ASSERT_TRUE(box->LoadFromURL(path.c_str(), L"checkbox", nullptr));
    box->SetValue(1);
    EXPECT_EQ(0, box->GetValue());
    EXPECT_TRUE(box->IsDisabled()) << "the disabler ran on the windowless check box";
    delete box;
}

TEST_F(ControlTest, BindingsMoveValuesAndTextsThroughTheControls) {
    CLoggingDialog dialog(Describe("<dialog orient='vertical'>"
                                   "<textbox id='name'/><textbox id='number'/><checkbox id='flag'/>"
                                   "<combobox id='pick'><listitem label='A' value='10'/><listitem label='B' value='20'/></combobox>"
                                   "<combobox id='typed' editable='true'/>"
                                   "<radiogroup id='choice'><radio value='1'/><radio value='2'/></radiogroup>"
                                   "<slider id='level' maxValue='10'/>"
                                   "</dialog>")
                              .c_str(),
                          &m_engine);
    // MallocCopy gives a heap copy; the binding may replace it, and the test frees whatever is
    // left with std::free.
    wchar_t* name = xui::MallocCopy(L"Ada");
    int number = 12, flag = 5, pick = 20, choice = 2, level = 70;
    wchar_t typed[6] = L"abc";
    // As the results show: flag's 5 reads as checked and unchecked writes 9, pick's 20 selects B,
    // typed has a 6-character buffer, and level is scaled by 10, so 70 shows as position 7.
    const DataBinding bindings[] = {
        {L"name", kBindOwnedString, 0, &name, 0, 0, 0},
        {L"number", kBindInt, 0, &number, 0, 0, 0},
        {L"flag", kBindInt, 1, &flag, 5, 9, 0},
        {L"pick", kBindInt, 0, &pick, 0, 0, 0},
        {L"typed", kBindStringBuffer, 0, typed, 0, 0, 6},
        {L"choice", kBindInt, 0, &choice, 0, 0, 0},
        {L"level", kBindScaled, 0, &level, 10, 0, 0},
    };
    dialog.steps.push_back([&](CLoggingDialog& d) {
        // Every control is filled from its data before any of them is changed.
        for (const DataBinding& b : bindings) d.DataToControl(&b, nullptr);
        EXPECT_EQ(L"Ada", TextOf(d.WindowOf(L"name")));
        EXPECT_EQ(L"12", TextOf(d.WindowOf(L"number")));
        EXPECT_EQ(1, d.FindById(L"flag")->GetValue());
        EXPECT_STREQ(L"B", d.FindById(L"pick")->GetText());
        EXPECT_STREQ(L"abc", d.FindById(L"typed")->GetText());
        EXPECT_EQ(2, d.FindById(L"choice")->GetValue());
        EXPECT_EQ(7, SendMessageW(d.WindowOf(L"level"), TBM_GETPOS, 0, 0));

        // Each control is changed directly, with no binding involved, before ControlToData copies
        // all of them back.
        SetWindowTextW(d.WindowOf(L"name"), L"");
        SetWindowTextW(d.WindowOf(L"number"), L"34");
        Click(d, L"flag");
        // Index 0 is A, whose value is 10.
        SendMessageW(d.WindowOf(L"pick"), CB_SETCURSEL, 0, 0);
        SetWindowTextW(d.WindowOf(L"typed"), L"a longer text");
        d.FindById(L"choice")->SetValue(1);
        SendMessageW(d.WindowOf(L"level"), TBM_SETPOS, TRUE, 3);
        for (const DataBinding& b : bindings) d.ControlToData(&b);
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
    // The emptied box writes null into the owned string.
    EXPECT_EQ(nullptr, name) << "an emptied text box gives no text";
    EXPECT_EQ(34, number);
    // The unchecked box writes the binding's 9.
    EXPECT_EQ(9, flag);
    EXPECT_EQ(10, pick);
    // A buffer of six characters holds five and the closing zero.
    EXPECT_STREQ(L"a lon", typed) << "cut to the buffer";
    EXPECT_EQ(1, choice);
    // Position 3 times the scale of 10.
    EXPECT_EQ(30, level);
    std::free(name);
}

}  // namespace
}  // namespace controltest
