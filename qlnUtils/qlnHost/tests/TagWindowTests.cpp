// The auto-hide tag: its place on each side of the edge, its bar drawn with a border on
// the inner sides only, click, drag and hover reported to the toolbar, a drag ended by
// lost capture, hostile sizes, and every "tag" attribute through the store's document.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "AutoHide.h"
#include "FakeDesktop.h"
#include "TagSettings.h"
#include "TagWindow.h"
#include "ToolbarSettings.h"
#include "XMLProps.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

// The monitor used to clamp tag sizes, 1280 by 1024.
const RECT kMonitor = {0, 0, 1280, 1024};

// The cases cover each side, shift clamping at both ends, thickness clamping at both ends, and
// huge values. Worked example for the bottom side: edge 100..500, shift 10 and length 60 give
// 110..170, and size 8 gives 1016..1024 against the edge's bottom.
TEST(TagGeometry, EachSideLengthShiftAndClamping) {
    const RECT top = {100, 0, 500, 30}, left = {0, 100, 30, 600};
    TagSettings s;
    const struct {
        UINT side;
        RECT edge;
        int length, shift, size;
        RECT want;
    } cases[] = {
        {kDockTop, top, 0, 50, 8, {100, 0, 500, 8}},        // whole edge, shift ignored
        {kDockBottom, {100, 994, 500, 1024}, 60, 10, 8, {110, 1016, 170, 1024}},
        {kDockLeft, left, 60, 10, 8, {0, 110, 8, 170}},
        {kDockRight, {1250, 100, 1280, 600}, 60, 10, 8, {1272, 110, 1280, 170}},
        {kDockTop, top, 60, 1000, 8, {440, 0, 500, 8}},     // past the end: at the end
        {kDockTop, top, 60, -1000, 8, {100, 0, 160, 8}},    // before the start: at the start
        {kDockTop, top, 60, 0, 0, {100, 0, 160, 1}},        // size 0 and -5: one pixel
        {kDockTop, top, 60, 0, -5, {100, 0, 160, 1}},
        {kDockTop, top, 60, 0, 1000000000, {100, 0, 160, 1024}},  // at most the monitor
        {kDockLeft, left, 60, 0, 1000000000, {0, 100, 1280, 160}},
        {kDockTop, top, 2000000000, 2000000000, 8, {100, 0, 500, 8}},  // no overflow
    };
    // The owner rect is the edge itself, so the owner puts no further limit on length.
    for (const auto& c : cases) {
        s.length = c.length;
        s.shift = c.shift;
        s.size = c.size;
        const RECT owner = c.edge;
        const RECT got = TagRect(c.side, c.edge, s, owner, kMonitor);
        EXPECT_TRUE(EqualRect(&c.want, &got)) << c.side << " " << c.length << " " << c.shift << " " << c.size << ": "
                                              << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
    // For a 60 by 8 tag, the radius is held within 0..4.
    EXPECT_EQ(4, TagRadius(1000000, 60, 8));
    EXPECT_EQ(0, TagRadius(-3, 60, 8));
    EXPECT_EQ(3, TagRadius(3, 60, 8));
}

// Default values are left out of the document, except img_path, which is written even at its
// default. The inner scope ends the document and temp folder before CoUninitialize.
TEST(TagSettingsStore, EveryAttributeRoundTripsAndDefaultsAreLeftOut) {
    CoInitialize(nullptr);
    {
        qlntest::TempDir dir(L"tagstore");
        CXMLProps doc;
        ASSERT_TRUE(doc.CreateDocument(dir.File(L"standalone.xml").c_str(), L"qlnhost"));
        // The 1 lets the fresh document gain a "tag" node; the 0 at the reload only selects the
        // existing one.
        ASSERT_TRUE(doc.SelectChild(L"tag", 1));
        WriteTagSettings(doc, TagSettings());
        VARIANT value;
        VariantInit(&value);
        for (const wchar_t* name : {L"shift", L"length", L"size", L"radius", L"transparency", L"bdr_color", L"bg_color",
                                    L"hover", L"hover_time"})
            EXPECT_FALSE(doc.GetAttribute(name, &value)) << name;
        EXPECT_TRUE(doc.GetAttribute(L"img_path", &value));
        VariantClear(&value);

        TagSettings s;
        s.shift = -12;
        s.background = RGB(1, 2, 3);
        s.border = kNoTagBorder;
        s.transparency = 0;
        wcscpy(s.imagePath, L"C:\\skins\\tag.png");
        s.length = 90;
        s.size = 12;
        s.radius = 6;
        s.hover = 1;
        s.hoverTime = 250;
        WriteTagSettings(doc, s);
        ASSERT_TRUE(doc.Save(nullptr));
        CXMLProps again;
        // A second document reads the saved file, so the round trip goes through the disk, not the
        // in-memory node.
        ASSERT_TRUE(again.Load(dir.File(L"standalone.xml").c_str(), L"qlnhost"));
        ASSERT_TRUE(again.SelectChild(L"tag", 0));
        TagSettings read;
        ReadTagSettings(again, &read);
        EXPECT_EQ(s.shift, read.shift);
        EXPECT_EQ(s.background, read.background);
        EXPECT_EQ(s.border, read.border);
        EXPECT_EQ(s.transparency, read.transparency);
        EXPECT_STREQ(s.imagePath, read.imagePath);
        EXPECT_EQ(s.length, read.length);
        EXPECT_EQ(s.size, read.size);
        EXPECT_EQ(s.radius, read.radius);
        EXPECT_EQ(s.hover, read.hover);
        EXPECT_EQ(s.hoverTime, read.hoverTime);
    }
    CoUninitialize();
}

class TagWindowTest : public testing::Test {
protected:
    // The owner popup spans 100..500 by 0..30, matching the edge rect given to Create; its
    // 30-pixel height limits a side tag's length.
    void SetUp() override {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TagOwnerTest";
        RegisterClassW(&wc);
        owner = CreateWindowExW(WS_EX_TOOLWINDOW, L"TagOwnerTest", L"", WS_POPUP, 100, 0, 400, 30, nullptr, nullptr,
                                wc.hInstance, nullptr);
        ASSERT_TRUE(owner);
    }
    void TearDown() override {
        tag.DestroyWindow();
        DestroyWindow(owner);
    }
    // The private messages posted to the owner since the last call.
    std::string Posted() {
        std::string posted;
        MSG message;
        while (PeekMessageW(&message, owner, 0x7E9, 0x7EA, PM_REMOVE)) posted += message.message == 0x7E9 ? "show " : "saved ";
        return posted;
    }
    // SendMessageW runs the handler before returning, and the point is in the tag's client
    // coordinates.
    void Mouse(UINT message, int x, int y) { SendMessageW(tag.Window(), message, 0, MAKELPARAM(x, y)); }

    // desktop is declared before tag, so it exists when tag is built from it and outlives it.
    hosttest::FakeDesktop desktop;
    TagWindow tag{desktop};
    HWND owner = nullptr;
};

TEST_F(TagWindowTest, BarHasItsBorderOnTheInnerSidesOnly) {
    TagSettings s;
    s.length = 60;
    s.radius = 0;
    tag.SetSettings(s);
    ASSERT_TRUE(tag.Create(owner, kDockTop, RECT{100, 0, 500, 30}));
    EXPECT_FALSE(IsWindowVisible(tag.Window()));
    // Create draws once through the layered-window update, and leaves the window hidden.
    ASSERT_EQ(1u, desktop.updates.size());
    const hosttest::LayeredUpdate& bar = desktop.updates[0];
    EXPECT_EQ(200, bar.alpha);
    EXPECT_EQ(60, bar.size.cx);
    EXPECT_EQ(8, bar.size.cy);
    // The row touching the screen edge has no border; the inner row and both ends do.
    EXPECT_EQ(0xFF000000u, bar.At(30, 0));  // screen edge: no border
    EXPECT_EQ(0xFFFFFFFFu, bar.At(30, 7));  // inner side
    EXPECT_EQ(0xFFFFFFFFu, bar.At(0, 3));
    EXPECT_EQ(0xFFFFFFFFu, bar.At(59, 3));
    s.border = kNoTagBorder;
    tag.SetSettings(s);
    ASSERT_TRUE(tag.Create(owner, kDockLeft, RECT{0, 100, 30, 600}));
    const hosttest::LayeredUpdate& plain = desktop.updates.back();
    // The 60-pixel length is cut to the owner's 30-pixel height.
    EXPECT_EQ(8, plain.size.cx);
    EXPECT_EQ(30, plain.size.cy);  // within the owner's height
    EXPECT_EQ(0xFF000000u, plain.At(7, 15));
}

// A click with no move posts show. A drag moves the tag by the pointer's delta, and posts saved on
// release or on lost capture. Hide is ignored while a drag lasts.
TEST_F(TagWindowTest, ClickShowsDragSavesAndLostCaptureEndsTheDrag) {
    TagSettings s;
    s.length = 60;
    tag.SetSettings(s);
    ASSERT_TRUE(tag.Create(owner, kDockTop, RECT{100, 0, 500, 30}));
    tag.Show();
    ASSERT_TRUE(tag.IsVisible());
    Mouse(WM_LBUTTONDOWN, 10, 4);
    Mouse(WM_LBUTTONUP, 10, 4);
    EXPECT_EQ("show ", Posted());

    Mouse(WM_LBUTTONDOWN, 10, 4);
    Mouse(WM_MOUSEMOVE, 70, 4);  // the pointer moved 60 pixels right
    EXPECT_EQ(60, tag.Settings().shift);
    RECT rect;
    GetWindowRect(tag.Window(), &rect);
    // Worked example: the edge starts at 100, and a shift of 60 puts the tag at 160.
    EXPECT_EQ(160, rect.left);
    Mouse(WM_LBUTTONUP, 70, 4);
    EXPECT_EQ("saved ", Posted());

    Mouse(WM_LBUTTONDOWN, 10, 4);
    Mouse(WM_MOUSEMOVE, 1000, 4);  // far past the end: clamped
    GetWindowRect(tag.Window(), &rect);
    // 500 minus length 60 puts the farthest left edge at 440.
    EXPECT_EQ(440, rect.left);
    tag.Hide();
    EXPECT_TRUE(tag.IsVisible());  // not while dragged
    // Capture moving to another window ends the drag, which posts saved as a release would.
    SetCapture(owner);             // someone else takes the mouse
    EXPECT_EQ("saved ", Posted());
    tag.Hide();
    EXPECT_FALSE(tag.IsVisible());
    ReleaseCapture();
}

// Hover posts show only once hover is set; the new settings apply to messages after SetSettings. A
// whole-edge tag has nowhere to move, so a drag counts as a click.
TEST_F(TagWindowTest, HoverShowsOnlyWhenAskedAndAWholeEdgeTagIsClickedButNotDragged) {
    TagSettings s;  // the default tag: the whole edge
    tag.SetSettings(s);
    ASSERT_TRUE(tag.Create(owner, kDockTop, RECT{100, 0, 500, 30}));
    tag.Show();
    Mouse(WM_MOUSEHOVER, 5, 5);
    EXPECT_EQ("", Posted());
    s.hover = 1;
    tag.SetSettings(s);
    Mouse(WM_MOUSEHOVER, 5, 5);
    EXPECT_EQ("show ", Posted());

    Mouse(WM_LBUTTONDOWN, 10, 4);
    Mouse(WM_LBUTTONUP, 10, 4);
    EXPECT_EQ("show ", Posted()) << "a click on a whole-edge tag shows the toolbar";

    RECT before, after;
    GetWindowRect(tag.Window(), &before);
    Mouse(WM_LBUTTONDOWN, 10, 4);
    Mouse(WM_MOUSEMOVE, 200, 4);
    GetWindowRect(tag.Window(), &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "the tag stays where it is";
    Mouse(WM_LBUTTONUP, 200, 4);
    EXPECT_EQ("show ", Posted()) << "nothing dragged, nothing to save";
    EXPECT_EQ(0, tag.Settings().shift);
    // MA_NOACTIVATE keeps a click on the tag from activating it.
    EXPECT_EQ(MA_NOACTIVATE, SendMessageW(tag.Window(), WM_MOUSEACTIVATE, 0, 0));
}

}  // namespace
