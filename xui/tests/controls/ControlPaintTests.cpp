// Controls that paint for themselves or through the program: free drawing, pictures and
// links over the parent's background; a wrapping label in a growing dialog; the gallery
// of every control, run again and again without leaking.
#include "ControlTestSupport.h"

#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "GuiCounts.h"
#include "XUIBasic.h"
#include "XUIControlKit.h"
#include "XUIPictures.h"
#include "XUIUrl.h"

namespace controltest {
namespace {

// Two colours far apart, so any pixel read back from CSplitDialog's background tells which side of
// the split it came from.
const COLORREF kLeft = RGB(200, 0, 0);
const COLORREF kRight = RGB(0, 0, 200);

// Paints its background red left of `split` and blue from there (client coordinates), so a
// child that shows the parent's background shows where it was taken from.
class CSplitDialog : public CLoggingDialog {
public:
    using CLoggingDialog::CLoggingDialog;

    // Only WM_ERASEBKGND is handled here; every other message goes to the base unchanged. The
    // background is painted straight into the DC that arrives in wParam. Setting *result to 1
    // gives the value a WM_ERASEBKGND handler returns to say the background is erased.
    int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) override {
        if (message != WM_ERASEBKGND) return CLoggingDialog::PreTranslate(window, message, wParam, lParam, result);
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client;
        GetClientRect(window, &client);
        RECT left = client, right = client;
        // Both rectangles share split as their common edge. With the default split of 0, the left
        // rectangle is empty and the whole client area turns blue. A split past client.right
        // empties the right rectangle instead; FillRect draws nothing for an empty one.
        left.right = right.left = split;
        // Both brushes are created and deleted within one erase, so no GDI object outlives it.
        HBRUSH red = CreateSolidBrush(kLeft), blue = CreateSolidBrush(kRight);
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        *result = 1;
        return 1;
    }
    // The test hook sees each event first, and the base still receives it afterwards.
    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* name, LONG_PTR argument, void* result) override {
        if (onEvent) onEvent(sender, name, argument, result);
        return CLoggingDialog::OnEvent(sender, name, argument, result);
    }

    // Given in the dialog's client coordinates; the tests set it from a child's client rectangle
    // before they repaint.
    int split = 0;
    std::function<void(CXUIElement*, const wchar_t*, LONG_PTR, void*)> onEvent;
};

// GetPixel works in the window's client coordinates here. It returns CLR_INVALID for a point
// outside the DC's clipping region, which never equals either test colour.
COLORREF ScreenPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

// RDW_ERASE together with RDW_ALLCHILDREN makes the dialog erase again with the current split and
// the children paint over it. RDW_UPDATENOW finishes all of this before returning, so the checks
// that follow see the new pixels.
void Repaint(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The spacer puts the canvas at least 30 pixels in, and the split lies 4 pixels into the canvas.
// In the dialog's own corner, x = 1 and x = 8 would both be red. Only a background taken at the
// canvas's position yields red at 1 and blue at 8.
TEST_F(ControlTest, FreeDrawingPaintsOnTheParentsBackgroundTakenAtItsOwnPlace) {
    CSplitDialog dialog(Describe("<dialog><spacer width='30'/>"
                                 "<freedraw id='canvas' doubleBuffered='true' width='40' height='20'/>"
                                 "<freedraw id='direct' width='40' height='20'/></dialog>")
                            .c_str(),
                        &m_engine);
    // seen is written only for the canvas, but paints counts the freedraw events of both elements.
    std::vector<COLORREF> seen;
    int paints = 0;
    dialog.onEvent = [&](CXUIElement* sender, const wchar_t* name, LONG_PTR argument, void* result) {
        if (wcscmp(name, L"freedraw") != 0) return;
        ++paints;
        if (wcscmp(sender->GetId(), L"canvas") != 0) return;
        HDC dc = reinterpret_cast<HDC>(argument);
        const RECT* area = static_cast<const RECT*>(result);
        // The pixels are read before the mark is drawn, so they show only the background the
        // control supplied.
        seen = {GetPixel(dc, 1, 1), GetPixel(dc, 8, 1)};
        // The green square covers x 20..23 and y 2..5, so it includes the point (21, 3) that is
        // later read from the screen. That proves the buffered drawing was copied to the window.
        RECT mark = {20, 2, 24, 6};
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        FillRect(dc, &mark, green);
        DeleteObject(green);
        // The drawing area starts at 0,0, so drawing code uses the control's client coordinates
        // even when it paints into a buffer.
        EXPECT_EQ(0, area->left);
        EXPECT_EQ(0, area->top);
    };
    dialog.steps.push_back([&](CLoggingDialog& d) {
        // The split runs through the canvas, 4 pixels from its left edge.
        static_cast<CSplitDialog&>(d).split = d.ClientRectOf(L"canvas").left + 4;
        // The counter is reset just before the repaint, so the expected 2 is one freedraw per
        // element for a single pass.
        paints = 0;
        Repaint(d.Window());
        EXPECT_EQ((std::vector<COLORREF>{kLeft, kRight}), seen) << "the background behind the canvas, not the dialog's corner";
        EXPECT_EQ(RGB(0, 160, 0), ScreenPixel(d.WindowOf(L"canvas"), 21, 3)) << "the bitmap reaches the screen";
        EXPECT_EQ(2, paints) << "each free drawing raises freedraw on every paint";
        // Cleared so only the two mouse messages below are compared. The trailing number in each
        // event string matches the wParam sent: MK_LBUTTON is 1, and the move sends 0.
        d.events.clear();
        SendMessageW(d.WindowOf(L"canvas"), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
        SendMessageW(d.WindowOf(L"canvas"), WM_MOUSEMOVE, 0, MAKELPARAM(5, 4));
        EXPECT_EQ((std::vector<std::wstring>{L"canvas lbuttondown 1", L"canvas mousemove 0"}), d.events);
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

// The logo has one frame and must not start a timer. busy has 8 frames at 15 ms each. Ten steps 40
// ms apart keep the dialog open about 400 ms, enough for the strip to pass frame 7 and wrap.
TEST_F(ControlTest, PicturesDrawThroughTheEngineAndAnimateEveryFrame) {
    CSplitDialog dialog(Describe("<dialog><spacer width='30'/>"
                                 "<picture id='logo' pic='logo' picWidth='16' picHeight='16'/>"
                                 "<picture id='busy' pic='busy' picWidth='48' picHeight='48' frames='8' animInterval='15'"
                                 " framesOrient='horizontal'/></dialog>")
                            .c_str(),
                        &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        static_cast<CSplitDialog&>(d).split = d.ClientRectOf(L"logo").left + 4;
        Repaint(d.Window());
        EXPECT_EQ(kLeft, ScreenPixel(d.WindowOf(L"logo"), 1, 1));
        EXPECT_EQ(kRight, ScreenPixel(d.WindowOf(L"logo"), 8, 1)) << "the parent's background at the picture's place";
        // KillTimer fails when no timer with that id exists, so FALSE shows the single-frame
        // picture never set one.
        EXPECT_FALSE(KillTimer(d.WindowOf(L"logo"), CXUIPicture::kFrameTimer)) << "one frame: no timer";
    });
    // Empty steps that only keep the dialog open while the animation runs.
    for (int i = 0; i < 8; ++i) dialog.steps.push_back([](CLoggingDialog&) {});
    dialog.steps.push_back([](CLoggingDialog& d) { d.EndWith(IDOK); });
    dialog.stepMs = 40;
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));

    std::vector<int> frames;
    // Each logged draw looks like "DrawImageEx busy 0 0 48 48 8 3 1". std::stoi reads the frame
    // index after the prefix, here 3, and stops at the next space.
    for (const std::wstring& draw : m_engine.draws) {
        if (draw.rfind(L"DrawImage logo", 0) == 0) {
            EXPECT_EQ(L"DrawImage logo 0 0 16 16", draw);
            continue;
        }
        const std::wstring prefix = L"DrawImageEx busy 0 0 48 48 8 ";
        // Any logged draw that is neither for logo nor for busy stops the test here.
        ASSERT_EQ(0u, draw.rfind(prefix, 0)) << xuitest::Narrow(draw);
        EXPECT_EQ(L" 1", draw.substr(draw.size() - 2)) << "horizontal strip";
        frames.push_back(std::stoi(draw.substr(prefix.size())));
    }
    // More than nine draws are needed to see all eight frames and a wrap.
    ASSERT_GT(frames.size(), 9u);
    EXPECT_EQ(0, frames.front());
    for (size_t i = 1; i < frames.size(); ++i) {
        const int previous = frames[i - 1];
        // A draw either repeats the frame, for a repaint between ticks, or moves one frame on
        // modulo 8. For example, 6, 7, 7, 0 passes, while 7, 6 or 5, 7 fails.
        EXPECT_TRUE(frames[i] == previous || frames[i] == (previous + 1) % 8) << previous << " then " << frames[i];
    }
    EXPECT_NE(frames.end(), std::find(frames.begin(), frames.end(), 7));
    // The search looks for a 0 after the first 7, so the strip must start over rather than stop on
    // its last frame.
    EXPECT_EQ(0, *std::find(std::find(frames.begin(), frames.end(), 7), frames.end(), 0)) << "after 7 comes 0";
}

// The empty child has a 0×0 client area and must not reach the drawing callback. Twenty more
// paints of the 20×10 child must leave the GDI object count unchanged.
TEST(ControlKit, BufferedPaintingSkipsAnEmptyWindowAndFreesItsBuffer) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 60, nullptr, nullptr, module, nullptr);
    HWND empty = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 5, 5, 0, 0, parent, nullptr, module, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 5, 5, 20, 10, parent, nullptr, module, nullptr);
    ASSERT_TRUE(parent && empty && child);
    HDC screen = GetDC(child);
    int draws = 0;
    RECT drawn = {};
    auto draw = [&](HDC, const RECT& client) {
        ++draws;
        drawn = client;
    };
    // GDI objects that the first use keeps cached would otherwise look like a leak in the count
    // below.
    xui::Kit::PaintBuffered(child, screen, draw);  // fills the caches of the first use
    const qlntest::GuiCounts before = qlntest::CountGuiObjects();
    xui::Kit::PaintBuffered(empty, screen, draw);
    EXPECT_EQ(1, draws) << "nothing to draw in an empty client area";
    for (int i = 0; i < 20; ++i) xui::Kit::PaintBuffered(child, screen, draw);
    // 21 = the warm-up paint plus 20 in the loop; the empty window added none.
    EXPECT_EQ(21, draws);
    const RECT whole = {0, 0, 20, 10};
    EXPECT_TRUE(EqualRect(&whole, &drawn));
    EXPECT_EQ(before, qlntest::CountGuiObjects()) << "each buffer goes after its copy";
    ReleaseDC(child, screen);
    DestroyWindow(parent);
}

// Points at the links test's vector only while that test runs; RecordShellExecute writes through
// it on every call.
std::vector<std::wstring>* g_opened = nullptr;

// Takes ShellExecuteW's parameters and logs each call as "verb file". It appends " +" if
// parameters or a folder were passed, and " (hidden)" if show is not SW_SHOWNORMAL, so either case
// shows up in the expected list.
HINSTANCE WINAPI RecordShellExecute(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                                    const wchar_t* folder, INT show) {
    g_opened->push_back(std::wstring(verb) + L" " + file + (parameters || folder ? L" +" : L"") +
                        (show == SW_SHOWNORMAL ? L"" : L" (hidden)"));
    // ShellExecute reports success with a value greater than 32.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
}

TEST_F(ControlTest, LinksOpenOnlyWebAndMailAddressesAndNotifyTheDialog) {
    std::vector<std::wstring> opened;
    g_opened = &opened;
    // A copy of the current table with only shellExecute swapped. ScopedSystemCalls installs it
    // for the enclosed block, and the check after the block confirms the earlier call is restored.
    xui::SystemCallTable calls = xui::SystemCalls();
    calls.shellExecute = RecordShellExecute;
    const std::string longest = "https://example.com/" + std::string(2048 - 20, 'l');
    {
        xui::ScopedSystemCalls answered(calls);
        CLoggingDialog dialog(Describe("<dialog orient='vertical' width='160'>"
                                       "<url id='web' text='Web' url='https://example.com/a'/>"
                                       "<url id='caps' text='Caps' url='HTTP://EXAMPLE.COM'/>"
                                       "<url id='mail' text='Mail' url='mailto:someone@example.com'/>"
                                       "<url id='file' text='File' url='file:///c:/windows/notepad.exe'/>"
                                       "<url id='program' text='Program' url='notepad.exe'/>"
                                       "<url id='bare' text='Bare' url='https://'/>"
                                       "<url id='notify' text='Notify' url=':NOTIFY:'/>"
                                       "<url id='right' text='Right' url='https://example.com/r' textalign='right'/>"
                                       "<url id='empty' url='https://example.com/e'/>"
                                       "<url id='quote' text='Quote' url='https://x&quot; &amp; calc.exe &amp; &quot;'/>"
                                       "<url id='blank' text='Blank' url='https://x calc.exe'/>"
                                       "<url id='longest' text='Longest' url='" + longest + "'/>"
                                       "<url id='long' text='Long' url='" + longest + "a'/>"
                                       "<url id='huge' text='Huge' url='https://" + std::string(100000, 'h') + "'/>"
                                       "</dialog>")
                                  .c_str(),
                              &m_engine);
        dialog.steps.push_back([](CLoggingDialog& d) {
            Repaint(d.Window());  // links know where their text is once painted
            auto press = [&d](const wchar_t* id, int x) {
                SendMessageW(d.WindowOf(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 3));
            };
            // x = 2 lies on the text of every left-aligned link. From these presses, only web,
            // caps, mail and longest reach the shell, and notify raises an event instead.
            for (const wchar_t* id : {L"web", L"caps", L"mail", L"file", L"program", L"bare", L"notify", L"empty",
                                      L"quote", L"blank", L"longest", L"long", L"huge"})
                press(id, 2);
            RECT client;
            GetClientRect(d.WindowOf(L"right"), &client);
            press(L"right", 2);  // left of the right-aligned text
            press(L"right", client.right - 2);
            // This press lands past web's text; web appears only once in the expected list.
            press(L"web", client.right - 2);  // right of the left-aligned text

            auto* web = static_cast<CXUIUrl*>(d.FindById(L"web"));
            SendMessageW(d.WindowOf(L"web"), WM_MOUSEMOVE, 0, MAKELPARAM(2, 3));
            EXPECT_TRUE(web->IsHovered());
            SendMessageW(d.WindowOf(L"web"), WM_MOUSEMOVE, 0, MAKELPARAM(client.right - 2, 3));
            EXPECT_FALSE(web->IsHovered()) << "past the text";
            auto* empty = static_cast<CXUIUrl*>(d.FindById(L"empty"));
            SendMessageW(d.WindowOf(L"empty"), WM_MOUSEMOVE, 0, MAKELPARAM(2, 3));
            EXPECT_FALSE(empty->IsHovered()) << "no text, no link";
            d.EndWith(IDOK);
        });
        ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
        // Only the :NOTIFY: link reports to the dialog; none of the refused links do.
        EXPECT_EQ((std::vector<std::wstring>{L"notify clicked 0"}), dialog.events);
    }
    // A quote, a blank or more than 2,048 characters keep an address from the shell.
    EXPECT_EQ((std::vector<std::wstring>{L"open https://example.com/a", L"open HTTP://EXAMPLE.COM",
                                         L"open mailto:someone@example.com",
                                         L"open " + std::wstring(longest.begin(), longest.end()),
                                         L"open https://example.com/r"}),
              opened);
    EXPECT_NE(&RecordShellExecute, xui::SystemCalls().shellExecute) << "the real call is back";
    g_opened = nullptr;
}

// Both alignments are checked, so the underline must follow the text wherever it sits in the
// control.
TEST_F(ControlTest, AHoveredLinkIsUnderlinedAlongItsTextOnly) {
    CLoggingDialog dialog(Describe("<dialog orient='vertical' width='160'>"
                                   "<url id='left' text='Visit the web site' url=':notify:'/>"
                                   "<url id='right' text='Visit the web site' url=':notify:' textalign='right'/>"
                                   "</dialog>")
                              .c_str(),
                          &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        Repaint(d.Window());  // links know where their text is once painted
        for (const wchar_t* id : {L"left", L"right"}) {
            SCOPED_TRACE(xuitest::Narrow(id));
            HWND link = d.WindowOf(id);
            const RECT text = static_cast<CXUIUrl*>(d.FindById(id))->GetLinkRect();
            // Pointing at the middle of the link rectangle hovers either alignment.
            SendMessageW(link, WM_MOUSEMOVE, 0, MAKELPARAM((text.left + text.right) / 2, 3));
            ASSERT_TRUE(static_cast<CXUIUrl*>(d.FindById(id))->IsHovered());
            // Flushes the repaint caused by the hover before the pixels are read.
            UpdateWindow(link);
            RECT client;
            GetClientRect(link, &client);
            // The lowest row with link colour is the underline; the rows above hold the letters.
            HDC dc = GetDC(link);
            int underline = -1, inkLeft = INT_MAX, inkRight = -1, lineLeft = INT_MAX, lineRight = -1;
            // The scan runs from the bottom row upward. The first row holding exact link blue
            // becomes the underline, and blue found on any higher row counts as letter ink.
            // Anti-aliased pixels of other shades are ignored.
            for (int y = client.bottom - 1; y >= 0; --y) {
                for (int x = 0; x < client.right; ++x) {
                    if (GetPixel(dc, x, y) != RGB(0, 0, 255)) continue;
                    if (underline < 0) underline = y;
                    int& low = y == underline ? lineLeft : inkLeft;
                    int& high = y == underline ? lineRight : inkRight;
                    low = std::min(low, x);
                    high = std::max(high, x);
                }
            }
            ReleaseDC(link, dc);
            ASSERT_GE(underline, 0) << "underlined while hovered";
            ASSERT_GE(inkRight, 0);
            // A 2-pixel tolerance on each side. With letters spanning x 10..90, the line must lie
            // within 8..92 and be at least 78 pixels long.
            EXPECT_GE(lineLeft, inkLeft - 2);
            EXPECT_LE(lineRight, inkRight + 2) << "the line ends with the letters";
            EXPECT_GE(lineRight - lineLeft, inkRight - inkLeft - 2);
        }
        qlntest::SaveScreenshot(d.Window(), L"xui-url-hovered");
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

// The label's minimum height depends on the width it gets, so it must fall when the dialog widens
// and rise again when the dialog returns to its first size.
TEST_F(ControlTest, WrappingLabelShrinksBackWhenTheDialogGrows) {
    CLoggingDialog dialog(Describe("<dialog border='resizing'><label id='text' multiline='true' hFlex='1' value='"
                                   "Words enough to wrap over several lines when the dialog is narrow, and over fewer "
                                   "lines once a person drags the dialog wider, which is what this label is for.'/>"
                                   "</dialog>")
                              .c_str(),
                          &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUIElement* label = d.FindById(L"text");
        const int narrow = label->GetMinHeight();
        RECT outer;
        GetWindowRect(d.Window(), &outer);
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        // SWP_NOMOVE and SWP_NOZORDER change only the size, adding 400 pixels of width.
        SetWindowPos(d.Window(), nullptr, 0, 0, width + 400, height, SWP_NOMOVE | SWP_NOZORDER);
        const int wide = label->GetMinHeight();
        EXPECT_LT(wide, narrow) << "more width, fewer lines";
        SetWindowPos(d.Window(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        // Within 2 pixels of the first height, so the label does not keep the shorter height it
        // had while wide.
        EXPECT_NEAR(narrow, label->GetMinHeight(), 2);
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

// Caches are filled before the first run and counted after it. Three more runs must leave the
// counts unchanged. initCount reaching 4 shows that each DoModal initializes the dialog again.
TEST_F(ControlTest, RunningTheGalleryAgainLeaksNoGdiObjectsAndNoWindows) {
    CLoggingDialog dialog(L"res:gallery.xml", &m_engine);
    dialog.stepMs = 10;
    dialog.steps.push_back([](CLoggingDialog& d) {
        // Fifty repaints and hovers per run, so even one object lost per paint or per hover would
        // change the count clearly.
        for (int i = 0; i < 50; ++i) {
            Repaint(d.Window());
            SendMessageW(d.WindowOf(L"site"), WM_MOUSEMOVE, 0, MAKELPARAM(2, 3));  // the underlined font
        }
        SendMessageW(d.WindowOf(L"enabled"), BM_CLICK, 0, 0);
        // Every page and panel shown once, and the page list's hover look.
        for (int page : {2, 1, 2}) {
            d.FindById(L"pages")->SetValue(page);
            Repaint(d.Window());
        }
        d.FindById(L"tabbox")->SetValue(1);
        d.FindById(L"tabbox")->SetValue(0);
        SendMessageW(d.WindowOf(L"pages"), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        // The colour popup opened and closed, a hot key typed, a status text set.
        SendMessageW(d.WindowOf(L"noswatch"), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        Repaint(d.Window());
        // The popup is found by its window class. If it is missing, the failure is recorded and
        // the run goes on without the Escape.
        HWND popup = FindWindowW(L"XUI_COLORPICKER_CLASS", nullptr);
        EXPECT_NE(nullptr, popup);
        if (popup) SendMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        // Bits 16 to 23 of a WM_KEYDOWN lParam carry the scan code, here the one for Ctrl.
        SendMessageW(d.WindowOf(L"hotkey"), WM_KEYDOWN, VK_CONTROL, MapVirtualKeyW(VK_CONTROL, MAPVK_VK_TO_VSC) << 16);
        d.FindById(L"statustext")->SetText(L"Ready");
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        // The screenshot is taken only on the first run, so later runs do the same work each time.
        if (d.initCount == 1) qlntest::SaveScreenshot(d.Window(), L"xui-gallery-settings");
        d.EndWith(IDOK);
    });
    // The first run fills the caches a process keeps (display DCs, classes, themes).
    qlntest::LoadSharedGuiObjects();
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    const qlntest::GuiCounts before = qlntest::CountGuiObjects();
    for (int run = 0; run < 3; ++run) ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ(before, qlntest::CountGuiObjects());
    EXPECT_EQ(4, dialog.initCount);
}

// xuirun.exe, built beside the test program, quoted for a command line.
std::wstring Xuirun() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A length of 0 means failure, and MAX_PATH means the path may be truncated; either way an
    // empty string is returned.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring folder(self);
    // Keeps everything up to and including the last backslash. With no backslash, rfind gives
    // npos, npos + 1 is 0, and the folder becomes empty.
    folder.resize(folder.rfind(L'\\') + 1);
    return L"\"" + folder + L"xuirun.exe\"";
}

TEST_F(ControlTest, GalleryRunsInXuirun) {
    const std::wstring log = m_dir.File(L"gallery.log");
    DWORD exitCode = 0;
    ASSERT_TRUE(qlntest::RunProcess(Xuirun() + L" res:gallery.xml --screenshot xui-gallery "
                                    L"--close-after 400 --log \"" + log + L"\"",
                                    60000, &exitCode));
    // The expected exit code after --close-after is IDCANCEL.
    EXPECT_EQ(static_cast<DWORD>(IDCANCEL), exitCode);
    std::string text;
    ASSERT_TRUE(qlntest::ReadFileBytes(log, &text));
    EXPECT_NE(std::string::npos, text.find("DrawImage logo 0 0 32 32")) << text;
    EXPECT_NE(std::string::npos, text.find("canvas freedraw ")) << text;
    // tab-init must be followed directly by tab-activate in the log.
    EXPECT_NE(std::string::npos, text.find("skins tab-init 0\nskins tab-activate 0")) << text;
    EXPECT_NE(std::string::npos, text.find("DrawImage skins 0 0 16 16")) << text;
}

TEST_F(ControlTest, AProgramsFirstDialogIsTheForegroundWindowWithAnActiveCaption) {
    // Started from here, the program's thread does not hold the foreground at first.
    for (const wchar_t* mode : {L"", L" --modeless"}) {
        SCOPED_TRACE(xuitest::Narrow(mode));
        const std::wstring log = m_dir.File(L"first.log");
        DWORD exitCode = 0;
        ASSERT_TRUE(qlntest::RunProcess(Xuirun() + L" res:layout.xml --close-after 200" + mode + L" --log \"" + log +
                                            L"\"",
                                        60000, &exitCode));
        std::string text;
        ASSERT_TRUE(qlntest::ReadFileBytes(log, &text));
        // The log must report both foreground and active caption as 1.
        EXPECT_NE(std::string::npos, text.find("activation foreground 1 caption 1\n")) << text;
    }
}

}  // namespace
}  // namespace controltest
