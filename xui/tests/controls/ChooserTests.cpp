// File and folder choosers through the kit's seam for system dialogs, the progress bar's
// kept range and the date picker's "changed".
#include "ControlTestSupport.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <functional>

#include "XUIControlKit.h"
#include "XUIProgress.h"

namespace controltest {
namespace {

// What the fake file dialog saw and what it answers.
struct FileDialogScript {
    // Both fakes return this; FALSE makes the chooser see a dialog that was cancelled or failed.
    BOOL result = TRUE;
    std::wstring path;       // written into the buffer
    bool writeSize = false;  // a too-small buffer: the first characters hold a size
    // The lStructSize the chooser passed, checked against sizeof(OPENFILENAMEW).
    DWORD structSize = 0;
    // Answer stores each zero-terminated piece of lpstrFilter followed by '|', so "A\0*.a\0\0" is
    // kept as "A|*.a|" and a null filter stays empty.
    std::wstring filter;  // with its zeros
    std::wstring initialDir;
    // The nMaxFile the chooser passed; Answer copies the scripted path within it.
    DWORD maxFile = 0;
    // Set by FakeOpen or FakeSave just before Answer, telling which of the two entry points the
    // chooser called.
    bool save = false;
};
// Shared by both fakes and outliving each test, so the fixture's constructor resets it.
FileDialogScript g_file;

// Records what the chooser handed over, then writes the scripted answer into lpstrFile and returns
// the scripted result.
BOOL Answer(OPENFILENAMEW* dialog) {
    g_file.structSize = dialog->lStructSize;
    g_file.maxFile = dialog->nMaxFile;
    g_file.filter.clear();
    // The filter is a list of strings closed by an empty one: p steps past each string and its
    // zero, and the loop ends on that empty string or on a null pointer.
    for (const wchar_t* p = dialog->lpstrFilter; p && *p; p += wcslen(p) + 1) g_file.filter.append(p).push_back(L'|');
    // "(none)" tells a null initial directory apart from any text the chooser gave.
    g_file.initialDir = dialog->lpstrInitialDir ? dialog->lpstrInitialDir : L"(none)";
    // Instead of a path, a WORD value lands in the buffer's first characters, the way a dialog
    // reports a buffer that is too small.
    if (g_file.writeSize) {
        *reinterpret_cast<WORD*>(dialog->lpstrFile) = 0x2000;
    } else {
        // wcsncpy copies at most nMaxFile characters and pads the rest of that count with zeros.
        wcsncpy(dialog->lpstrFile, g_file.path.c_str(), dialog->nMaxFile);
    }
    return g_file.result;
}
BOOL WINAPI FakeOpen(OPENFILENAMEW* dialog) {
    g_file.save = false;
    return Answer(dialog);
}
BOOL WINAPI FakeSave(OPENFILENAMEW* dialog) {
    g_file.save = true;
    return Answer(dialog);
}

// The folder the fake browser returns: a path, "controls" for the control panel (no
// file-system path), or empty for a cancelled browser.
std::wstring g_folder;
std::wstring g_browseStart;
// Returns null for a cancelled browser, a shell item for the control panel, which has no
// file-system path, or an item made from g_folder.
PIDLIST_ABSOLUTE WINAPI FakeBrowse(BROWSEINFOW* browse) {
    // The chooser's start folder is read from lParam only when it sets a callback; otherwise the
    // start is logged as "(none)".
    g_browseStart = browse->lpfn ? reinterpret_cast<const wchar_t*>(browse->lParam) : L"(none)";
    if (g_folder.empty()) return nullptr;
    PIDLIST_ABSOLUTE item = nullptr;
    if (g_folder == L"controls")
        SHGetSpecialFolderLocation(nullptr, CSIDL_CONTROLS, &item);
    else
        item = ILCreateFromPathW(g_folder.c_str());
    return item;
}

class ChooserTest : public ControlTest {
protected:
    // The member initialiser builds m_fake from Fakes() before the body resets the globals an
    // earlier test may have changed.
    ChooserTest() : m_fake(Fakes()) {
        g_file = FileDialogScript();
        g_folder.clear();
    }
    // Starts from xui::SystemCalls() and replaces only the two file dialogs and the folder
    // browser.
    static xui::SystemCallTable Fakes() {
        xui::SystemCallTable calls = xui::SystemCalls();
        calls.getOpenFileName = FakeOpen;
        calls.getSaveFileName = FakeSave;
        calls.browseForFolder = FakeBrowse;
        return calls;
    }
    xui::ScopedSystemCalls m_fake;
};

// "browse" writes into "path", quoting spaces, and has three ext children; "export" saves with no
// target; "lost" names a target that is not in the dialog; "pick" writes a folder into "path".
const char kChoosers[] = R"(<dialog>
  <textbox id="path" value="old"/>
  <button id="browse" label="Browse"><selectfile id="open" saveto="path" quoteSpaces="true" title="Package">
    <ext text="Skin packages" extension="*.zip;*.qsk"/><ext text="No patterns"/><ext extension="*.txt"/>
  </selectfile></button>
  <button id="export" label="Export"><selectfile id="save" type="save"/></button>
  <button id="lost" label="Lost"><selectfile id="nowhere" saveto="missing"/></button>
  <button id="pick" label="Folder"><selectfolder id="folder" saveto="path"/></button>
</dialog>)";

// Logs what a chooser hands over and answers "fsinitialdir" with `startIn`.
class CChooserDialog : public CLoggingDialog {
public:
    using CLoggingDialog::CLoggingDialog;
    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* name, LONG_PTR argument, void* result) override {
        CLoggingDialog::OnEvent(sender, name, argument, result);
        // argument is the size of the result buffer in characters (logged as 260); with startIn
        // empty the buffer is left as the chooser gave it.
        if (wcscmp(name, L"fsinitialdir") == 0 && !startIn.empty())
            wcsncpy(static_cast<wchar_t*>(result), startIn.c_str(), static_cast<size_t>(argument));
        // For fsselected, result points to the chosen path; it is copied into selected so the test
        // can check it after DoModal.
        if (wcscmp(name, L"fsselected") == 0) selected.push_back(static_cast<const wchar_t*>(result));
        return 0;
    }
    std::wstring startIn;
    std::vector<std::wstring> selected;
};

void Click(CLoggingDialog& d, const wchar_t* id) { SendMessageW(d.WindowOf(id), BM_CLICK, 0, 0); }

TEST_F(ChooserTest, FileChooserFillsItsTargetOnlyOnSuccess) {
    CChooserDialog dialog(Describe(kChoosers).c_str(), &m_engine);
    // Answered to fsinitialdir and then seen by the file dialog as its initial directory.
    dialog.startIn = L"C:\\skins";
    dialog.steps.push_back([](CLoggingDialog& d) {
        g_file.path = L"C:\\My Skins\\blue.zip";
        d.events.clear();
        Click(d, L"browse");
        EXPECT_EQ(sizeof(OPENFILENAMEW), g_file.structSize);
        EXPECT_FALSE(g_file.save);
        // Of the three ext children only the first has both a text and a pattern list, so the
        // filter holds just that pair.
        EXPECT_EQ(L"Skin packages|*.zip;*.qsk|", g_file.filter) << "only ext children with text and patterns";
        EXPECT_EQ(L"C:\\skins", g_file.initialDir);
        // The chosen path contains a space, so quoteSpaces wraps it in quotes.
        EXPECT_EQ(TextOf(d.WindowOf(L"path")), L"\"C:\\My Skins\\blue.zip\"");
        // fsinitialdir and the target's "changed" come before "clicked": the chooser runs as the
        // button's action before the dialog hears the click.
        EXPECT_EQ((std::vector<std::wstring>{L"open fsinitialdir 260", L"path changed 0", L"browse clicked 0"}),
                  d.events);

        // Cancelled, and failed with a buffer too small: the target keeps its text.
        for (bool tooSmall : {false, true}) {
            g_file.result = FALSE;
            g_file.writeSize = tooSmall;
            g_file.path.clear();
            d.events.clear();
            Click(d, L"browse");
            EXPECT_EQ(TextOf(d.WindowOf(L"path")), L"\"C:\\My Skins\\blue.zip\"");
            // No "path changed": a failed dialog, cancelled or with a too-small buffer, leaves the
            // target untouched.
            EXPECT_EQ((std::vector<std::wstring>{L"open fsinitialdir 260", L"browse clicked 0"}), d.events);
        }
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // With a target the chosen path goes into it, so no fsselected was raised in this test.
    EXPECT_TRUE(dialog.selected.empty());
}

TEST_F(ChooserTest, WithoutATargetTheChosenPathComesWithTheEvent) {
    CChooserDialog dialog(Describe(kChoosers).c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        g_file.path = L"C:\\out\\my list.txt";
        Click(d, L"export");
        EXPECT_TRUE(g_file.save);
        EXPECT_EQ(L"(none)", g_file.initialDir) << "an untouched buffer leaves the choice to the system";
        EXPECT_EQ(L"", g_file.filter);
        Click(d, L"lost");  // "saveto" names no element
        // The missing target gets nothing and "path" keeps its text; the choice comes through
        // fsselected instead.
        EXPECT_EQ(L"old", TextOf(d.WindowOf(L"path")));
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // One fsselected from "export" and one from "lost", both carrying the scripted path.
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\out\\my list.txt", L"C:\\out\\my list.txt"}), dialog.selected);
}

TEST_F(ChooserTest, FolderChooserStartsAtItsFolderAndGivesEmptyForNonFolders) {
    CChooserDialog dialog(Describe(kChoosers).c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        // The folder chooser's own text is the start folder handed to the browser's callback.
        d.FindById(L"folder")->SetText(L"C:\\windows");
        g_folder = L"C:\\windows\\system32";
        Click(d, L"pick");
        EXPECT_EQ(L"C:\\windows", g_browseStart);
        // Compared without regard to case, since the text is rebuilt from the shell item and its
        // letter case may differ from g_folder.
        EXPECT_TRUE(_wcsicmp(L"C:\\windows\\system32", TextOf(d.WindowOf(L"path")).c_str()) == 0)
            << xuitest::Narrow(TextOf(d.WindowOf(L"path")));
        // No text, no callback: the browser is then logged as starting at "(none)".
        d.FindById(L"folder")->SetText(nullptr);
        g_folder.clear();  // cancelled
        d.events.clear();
        Click(d, L"pick");
        EXPECT_EQ(L"(none)", g_browseStart);
        // A cancelled browser changes nothing and only the click is heard.
        EXPECT_EQ(std::vector<std::wstring>{L"pick clicked 0"}, d.events);
        g_folder = L"controls";
        // The control panel has no file-system path, so the chooser hands over an empty string
        // through fsselected, the only entry selected gets.
        Click(d, L"pick");
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ(std::vector<std::wstring>{L""}, dialog.selected);
}

// ---- progress bar and date picker

class CEarlyRangeDialog : public CLoggingDialog {
public:
    using CLoggingDialog::CLoggingDialog;
    // Before the windows exist.
    void BindControls() override {
        // BindControls runs before the windows exist, so the range and position have to be kept
        // and applied when the bar's window is made.
        CXUIProgress* progress = static_cast<CXUIProgress*>(FindById(L"early"));
        progress->SetRange(5, 50);
        progress->SetPos(20);
    }
};

TEST_F(ControlTest, ProgressKeepsARangeSetBeforeItsWindowAndDateChangesRaiseChanged) {
    CEarlyRangeDialog dialog(Describe(R"(<dialog orient="vertical">
  <progress id="plain"/><progress id="early" smooth="true"/>
  <datepicker id="date"/>
</dialog>)").c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        PBRANGE range;
        SendMessageW(d.WindowOf(L"plain"), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        // A bar given no range keeps the common-control default of 0 to 100 and position 0.
        EXPECT_EQ(0, range.iLow);
        EXPECT_EQ(100, range.iHigh);
        EXPECT_EQ(0, SendMessageW(d.WindowOf(L"plain"), PBM_GETPOS, 0, 0));
        SendMessageW(d.WindowOf(L"early"), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        EXPECT_EQ(5, range.iLow);
        EXPECT_EQ(50, range.iHigh);
        EXPECT_EQ(20, SendMessageW(d.WindowOf(L"early"), PBM_GETPOS, 0, 0));
        // The bar's minimum width is 80 passed through the fixture's Horizontal.
        EXPECT_EQ(Horizontal(d, 80), d.FindById(L"plain")->GetMinWidth());
        d.events.clear();
        SetFocus(d.WindowOf(L"date"));
        // The up arrow steps the focused part of the date; the "changed" it raises is checked in
        // the next step.
        d.PressKey(VK_UP);
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        EXPECT_EQ(std::vector<std::wstring>{L"date changed 0"}, d.events);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

}  // namespace
}  // namespace controltest
