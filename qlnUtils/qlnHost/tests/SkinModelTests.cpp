/*
 * Checks how HostSkin loads and draws a skin definition. Load picks one XML node by dock side,
 * full-row flag, lock state and SkinKind. It reads that node's metrics and items: rectangles with
 * pattern fills and strokes, nine-slice images, and an optional background clip. Draw paints the
 * items into a PaintContext. Most tests load either the sample skin or a SkinFolder written from
 * an XML string that TopNode places where LoadTop looks. They then check the chosen node, metric
 * defaults, item geometry, the clamping of hostile numbers, bounds on sizes and counts, image
 * paths, entities and definition length. SkinDefinition lets one file read serve several Loads.
 */
#include <windows.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "HostSkin.h"
#include "PaintContext.h"
#include "SkinTestSupport.h"
#include "ToolbarSettings.h"
#include "VmDIB.h"

using namespace qlnhost;
using skintest::PixelAt;
using skintest::SkinFolder;
using skintest::TopNode;

namespace {

// One pixel, straight RGBA (0x20, 0x40, 0x60, 0xFF).
const char kOnePixelPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
    "\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x50\x70\x48\xf8"
    "\x0f\x00\x03\x04\x01\xc0\x80\x28\x70\xda\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

class SkinModelTest : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    // kind defaults to the background node.
    bool LoadSample(UINT side, bool fullRow, bool locked, SkinKind kind = kSkinBackground) {
        return skin.Load((skintest::SampleSkinFolder() + L"qlnhost-skin.ini").c_str(), side, fullRow, locked, kind);
    }
    // Selects the top, floating, unlocked background node, which is where TopNode puts its
    // content.
    bool LoadTop(const SkinFolder& folder) { return skin.Load(folder.EntryPath().c_str(), kDockTop, false, false, kSkinBackground); }

    // at() throws on a bad index. dynamic_cast yields null for an item of another type, so callers
    // assert non-null.
    const rectangle* RectangleAt(size_t i) const { return dynamic_cast<const rectangle*>(skin.Items().at(i).get()); }
    const image_skin_item* ImageAt(size_t i) const {
        return dynamic_cast<const image_skin_item*>(skin.Items().at(i).get());
    }

    HostSkin skin;
};

// The sample skin gives each node a "width" of 24 plus its row in the table.
TEST_F(SkinModelTest, SampleSkinHasAndSelectsEveryNodeOfTheTable) {
    const struct { const char* name; UINT side; } sides[] = {{"left", 3}, {"right", 4}, {"top", 1}, {"bottom", 2}};
    const struct { bool fullRow, locked; } states[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    int row = 0;
    // The loops run kind, then side, then state, so row = kind*16 + side*4 + state. For example,
    // the top, floating, locked shadow is row 16 + 8 + 3 = 27 and has width 51.
    for (SkinKind kind : {kSkinBackground, kSkinShadow}) {
        for (const auto& side : sides) {
            for (const auto& state : states) {
                ASSERT_TRUE(LoadSample(side.side, state.fullRow, state.locked, kind)) << row;
                std::string path = std::string("qlnhostskin/") + side.name + (state.fullRow ? "/full-row/" : "/floating/") +
                                   (kind == kSkinShadow ? "shadow-" : "") + (state.locked ? "locked" : "unlocked");
                EXPECT_EQ(std::wstring(path.begin(), path.end()), skin.NodePath()) << row;
                EXPECT_EQ(24 + row, skin.Width()) << path;
                ++row;
            }
        }
    }
    // Marker nodes follow at rows 32 to 35, one per side, each floating and unlocked.
    for (const auto& side : sides) {
        ASSERT_TRUE(LoadSample(side.side, false, false, kSkinMarker)) << side.name;
        EXPECT_EQ(24 + row++, skin.Width());
    }
    // The folder is what precedes the last separator of either kind.
    std::wstring slashed = skintest::SampleSkinFolder() + L"qlnhost-skin.ini";
    for (wchar_t& c : slashed) c = c == L'\\' ? L'/' : c;
    // Load also finds the folder when forward slashes are used.
    EXPECT_TRUE(skin.Load(slashed.c_str(), kDockTop, false, false, kSkinBackground));
    // No row: a floating toolbar's side 0, a marker with a lock state.
    EXPECT_FALSE(LoadSample(kFloating, false, false));
    EXPECT_FALSE(LoadSample(kDockTop, false, true, kSkinMarker));
    // A failed Load leaves no items behind.
    EXPECT_TRUE(skin.Items().empty());
}

TEST_F(SkinModelTest, MissingBordersDependOnTheState) {
    struct Case {
        bool fullRow, locked;
        SkinMetrics expected;  // side border, content left, right, top, bottom, border
    } cases[] = {
        {true, false, {0, 2, 2, 2, 2, 1}},   // border given, side border: full-row default
        {true, true, {2, 2, 2, 2, 2, 1}},
        {false, false, {3, 6, 2, 2, 2, 3}},  // both defaults of an unlocked floating node
        {false, true, {2, 6, 2, 2, 2, 0}},   // a locked node's border defaults to 0
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadSample(kDockTop, c.fullRow, c.locked));
        const SkinMetrics m = skin.GetMetrics();
        EXPECT_EQ(c.expected.sideBorder, m.sideBorder) << c.fullRow << c.locked;
        EXPECT_EQ(c.expected.contentLeft, m.contentLeft) << c.fullRow << c.locked;
        EXPECT_EQ(c.expected.contentRight, m.contentRight);
        EXPECT_EQ(c.expected.contentTop, m.contentTop);
        EXPECT_EQ(c.expected.contentBottom, m.contentBottom);
        EXPECT_EQ(c.expected.border, m.border) << c.fullRow << c.locked;
    }
    ASSERT_TRUE(LoadSample(kDockBottom, false, false, kSkinShadow));
    EXPECT_EQ(16, skin.Height());
}

TEST_F(SkinModelTest, RadiusFormsAndOverrides) {
    struct Case {
        UINT side;
        bool locked;
        int tl, tr, bl, br;
    } cases[] = {
        {kDockLeft, false, 3, 3, 3, 3},    // "3"
        {kDockRight, false, 3, 6, 3, 3},   // "3 6": the bottom corners take the first
        {kDockTop, false, 3, 6, 1, 3},     // "3 6 1": bottom-right takes the first
        {kDockBottom, false, 3, 6, 1, 5},  // "3 6 1 5"
        {kDockTop, true, 0, 6, 1, 3},      // radius-top-left="0" squares that corner
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadSample(c.side, false, c.locked));
        // Only the first item is checked, and the sample puts a rectangle there.
        const rectangle* r = RectangleAt(0);
        ASSERT_NE(nullptr, r) << c.side;
        EXPECT_EQ(c.tl, r->radius_top_left()) << c.side;
        EXPECT_EQ(c.tr, r->radius_top_right()) << c.side;
        EXPECT_EQ(c.bl, r->radius_bottom_left()) << c.side;
        EXPECT_EQ(c.br, r->radius_bottom_right()) << c.side;
    }
}

TEST_F(SkinModelTest, ElementNamesFollowTheirCaseRulesAndTheLastClipWins) {
    // top/floating/unlocked: <RECTANGLE>, <IMAGE>, <background-clip radius="3 6 1">, <BACKGROUND-CLIP radius="0">.
    ASSERT_TRUE(LoadSample(kDockTop, false, false));
    // Item elements match in any case, but "background-clip" matches only in lower case. So the
    // clip is not an item, and the "3 6 1" clip survives the upper-case one.
    ASSERT_EQ(2u, skin.Items().size());
    ASSERT_NE(nullptr, RectangleAt(0));
    ASSERT_NE(nullptr, ImageAt(1));
    EXPECT_FALSE(ImageAt(1)->image().IsEmpty());
    EXPECT_EQ(2u, RectangleAt(0)->fills().size());
    EXPECT_NE(nullptr, dynamic_cast<const v_gradient*>(RectangleAt(0)->fills()[0].get()));
    EXPECT_NE(nullptr, dynamic_cast<const solid_pattern*>(RectangleAt(0)->fills()[1].get()));
    EXPECT_EQ(1, RectangleAt(0)->line_width());
    ASSERT_NE(nullptr, skin.BackgroundClip());
    EXPECT_EQ(6, skin.BackgroundClip()->radius_top_right());

    ASSERT_TRUE(LoadSample(kDockBottom, false, false));  // two clips: the second replaces the first
    ASSERT_NE(nullptr, skin.BackgroundClip());
    EXPECT_EQ(9, skin.BackgroundClip()->radius_top_right());

    SkinFolder onlyClip(TopNode("<background-clip/><text>t</text>"));
    // <text> is not an item, so the node holds only a clip and fails, which also drops the clip.
    EXPECT_FALSE(LoadTop(onlyClip));  // a node without items fails, and leaves nothing
    EXPECT_EQ(nullptr, skin.BackgroundClip());
    SkinFolder attributesOnly(TopNode("", "content-left='4'"));
    EXPECT_FALSE(LoadTop(attributesOnly));
    // Attributes alone fail to load too, and the metrics fall back to 0.
    EXPECT_EQ(0, skin.GetMetrics().contentLeft);
}

TEST_F(SkinModelTest, PlacementRules) {
    struct Case {
        const char* attributes;
        RECT source;
        RECT expected;
    } cases[] = {
        {"", {0, 0, 100, 10}, {0, 0, 100, 10}},
        {"width='20'", {0, 0, 100, 10}, {40, 0, 60, 10}},
        {"width='21'", {0, 0, 100, 10}, {40, 0, 61, 10}},
        {"width='20'", {100, 50, 200, 60}, {140, 50, 160, 60}},
        {"left='10'", {0, 0, 100, 10}, {10, 0, 100, 10}},
        {"left='10' width='20'", {0, 0, 100, 10}, {10, 0, 30, 10}},
        {"right='10'", {0, 0, 100, 10}, {0, 0, 90, 10}},
        {"right='10' width='20'", {0, 0, 100, 10}, {70, 0, 90, 10}},
        {"left='10' right='5' width='99'", {0, 0, 100, 10}, {10, 0, 95, 10}},
        {"top='2' height='4'", {0, 0, 100, 10}, {0, 2, 100, 6}},
        {"bottom='3'", {0, 0, 100, 10}, {0, 0, 100, 7}},
        {"bottom='1' height='2'", {0, 0, 100, 10}, {0, 7, 100, 9}},
        {"height='4'", {0, 0, 100, 11}, {0, 3, 100, 7}},
        // Hostile numbers: sums stay within an int, negative sizes are empty, and a value
        // past 32 bits is no value at all.
        {"left='-2147483648' right='-2147483648'", {0, 0, 100, 10}, {INT_MIN, 0, INT_MAX, 10}},
        {"left='2147483647' width='2147483647'", {0, 0, 100, 10}, {INT_MAX, 0, INT_MAX, 10}},
        {"width='-5'", {0, 0, 100, 10}, {50, 0, 50, 10}},
        {"width='2147483648' top='-2147483649'", {0, 0, 100, 10}, {0, 0, 100, 10}},
    };
    // A width alone centres the item: (100 - 20) / 2 = 40 gives 40 to 60, and with 21 the odd
    // pixel goes right. left and right are insets and win over width. A height of 4 in 11 rows
    // gives 3 to 7. INT_MIN insets saturate the placement to INT_MIN and INT_MAX instead of
    // wrapping.
    for (const Case& c : cases) {
        SkinFolder folder(TopNode(std::string("<rectangle ") + c.attributes + "/>"));
        ASSERT_TRUE(LoadTop(folder)) << c.attributes;
        RECT placed = {};
        // place writes the placed rectangle through the out pointer.
        skin.Items()[0]->place(c.source, &placed);
        EXPECT_TRUE(EqualRect(&c.expected, &placed))
            << c.attributes << ": " << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
    }
}

class SkinDrawTest : public SkinModelTest {
protected:
    // Draws the top/floating/unlocked node of the definition into a fresh buffer.
    void Draw(const std::string& definition, int width, int height, PaintContext* context) {
        SkinFolder folder(definition);
        ASSERT_TRUE(LoadTop(folder));
        ASSERT_TRUE(context->BeginOnSize(width, height));
        const RECT rect = {0, 0, width, height};
        skin.Draw(*context, rect, nullptr);
    }
    bool SameBuffers(PaintContext& a, PaintContext& b) {
        // Assumes both buffers have the same size and walks the size of the first.
        for (int y = 0; y < a.Buffer().Height(); ++y)
            for (int x = 0; x < a.Buffer().Width(); ++x)
                if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
        return true;
    }
};

TEST_F(SkinDrawTest, FillsArePaintedInOrderAndTheStrokeOnTop) {
    PaintContext context;
    Draw(TopNode("<rectangle><fill><solid><color value='#f00'/></solid><solid><color value='rgba(0,0,255,128)'/>"
                 "</solid></fill><stroke line-width='2'><solid><color value='#0f0'/></solid></stroke></rectangle>"),
         20, 10, &context);
    // Half-alpha blue over red leaves red 255 * 127 / 255 = 127 and blue 255 * 128 / 255 = 128.
    const DWORD inside = PixelAt(context, 10, 5);
    EXPECT_EQ(255, AlphaOf(inside));
    EXPECT_NEAR(127, RedOf(inside), 2);  // the second fill over the first
    EXPECT_NEAR(128, BlueOf(inside), 2);
    // A stroke of width 2 lies within the edge, so corner pixels are green and (2,2) is already
    // fill.
    EXPECT_EQ(0xFF00FF00u, PixelAt(context, 0, 0));  // a stroke of 2 inside the edge
    EXPECT_EQ(0xFF00FF00u, PixelAt(context, 19, 9));
    EXPECT_EQ(inside, PixelAt(context, 2, 2));
}

TEST_F(SkinDrawTest, CornerRadiiAreClampedToTheRectangle) {
    struct Case {
        const char* radii;
        const char* clamped;
        bool round;
    } cases[] = {
        {"radius-top-left='8' radius-bottom-left='8'", "radius-top-left='5' radius-bottom-left='5'", true},
        {"radius-top-left='12'", "radius-top-left='10'", true},
        {"radius='40 40 40 40'", "radius='5'", true},
        {"radius='-3'", "radius='0'", false},
    };
    for (const Case& c : cases) {
        const std::string fill = "><fill><solid><color value='#fff'/></solid></fill></rectangle>";
        PaintContext given, expected;
        Draw(TopNode(std::string("<rectangle ") + c.radii + fill), 30, 10, &given);
        Draw(TopNode(std::string("<rectangle ") + c.clamped + fill), 30, 10, &expected);
        EXPECT_TRUE(SameBuffers(given, expected)) << c.radii;
        // A rounded corner leaves pixel (0,0) short of opaque white.
        EXPECT_EQ(c.round, PixelAt(given, 0, 0) != 0xFFFFFFFFu) << c.radii;
    }
}

TEST_F(SkinModelTest, ImageSourcesMustStayInsideTheSkinFolder) {
    // Relative paths without parent steps are accepted. "console.png" passes, yet "con.tent.png"
    // fails, because device names are matched on the part before the first dot.
    EXPECT_TRUE(IsContainedRelativePath(L"x.png"));
    EXPECT_TRUE(IsContainedRelativePath(L"sub\\x.png"));
    EXPECT_TRUE(IsContainedRelativePath(L"sub/x.png"));
    EXPECT_TRUE(IsContainedRelativePath(L".\\x.png"));
    EXPECT_TRUE(IsContainedRelativePath(L"console.png"));
    for (const wchar_t* path : {L"", L"..\\x.png", L"sub\\..\\..\\x.png", L"sub/../x.png", L"..", L"...\\x.png",
                                L"C:\\x.png", L"C:x.png", L"\\x.png", L"/x.png", L"\\\\h\\s\\x.png", L"//h/s/x.png",
                                L"\\\\?\\C:\\x.png", L"x.png:secret", L"CON", L"con.tent.png", L"sub\\nul.png", L"com1", L"x*.png",
                                L"x\x01.png"}) {
        EXPECT_FALSE(IsContainedRelativePath(path)) << std::string(path, path + wcslen(path));
    }
    EXPECT_FALSE(IsContainedRelativePath(nullptr));
}

TEST_F(SkinModelTest, HostileImageSourcesAreNeverOpened) {
    // A picture beside the skin folder and one inside it: only the inside one may load.
    qlntest::TempDir root(L"skinroot");
    // Reads the bytes of grip.png from the sample skin into a string.
    const std::string png = [] {
        std::string bytes;
        qlntest::ReadFileBytes(skintest::SampleSkinFolder() + L"grip.png", &bytes);
        return bytes;
    }();
    ASSERT_TRUE(qlntest::WriteFileBytes(root.File(L"x.png"), png));
    const std::wstring skinFolder = root.File(L"skin");
    ASSERT_TRUE(CreateDirectoryW(skinFolder.c_str(), nullptr));
    ASSERT_TRUE(qlntest::WriteFileBytes(skinFolder + L"\\x.png", png));
    const std::wstring outside = root.File(L"x.png");
    const std::string outsideA(outside.begin(), outside.end());

    const std::string longName(296, 'a');
    // Only the first source lies inside the folder. The others use parent steps, an absolute path,
    // a UNC share, a name of 296 + 4 = 300 characters, or a stream suffix.
    const std::string sources[] = {"x.png", "..\\x.png", "sub/../../x.png", outsideA, "\\\\h\\s\\x.png",
                                   longName + ".png", "x.png:s"};
    std::string children;
    for (const std::string& src : sources) children += "<image src='" + src + "'/>";
    // Load reads qlnhost.xml from the folder of the entry path, so the entry file itself is never
    // written here.
    ASSERT_TRUE(qlntest::WriteFileBytes(skinFolder + L"\\qlnhost.xml", TopNode(children)));
    ASSERT_TRUE(skin.Load((skinFolder + L"\\qlnhost-skin.ini").c_str(), kDockTop, false, false, kSkinBackground));
    ASSERT_EQ(7u, skin.Items().size());
    EXPECT_FALSE(ImageAt(0)->image().IsEmpty());
    // Refused images still become items, but with empty pictures.
    for (size_t i = 1; i < 7; ++i) EXPECT_TRUE(ImageAt(i)->image().IsEmpty()) << sources[i];
}

TEST_F(SkinModelTest, HostileNumbersAreClamped) {
    SkinFolder folder(TopNode("<rectangle radius='-3 99999999999 7' radius-bottom-right='-1'>"
                              "<stroke line-width='-4'/></rectangle>"
                              "<image src='one.png' margins='50'/>"
                              "<image src='one.png' margins='-1 2147483647' left-width='-2147483648' right-width='5'/>",
                              "content-left='-2147483648' content-right='2147483648' content-top='2147483647' "
                              "border='-1' side-border='99999' width='-16' height='x'"));
    ASSERT_TRUE(folder.Write(L"one.png", std::string(kOnePixelPng, sizeof(kOnePixelPng) - 1)));
    ASSERT_TRUE(LoadTop(folder));
    const SkinMetrics m = skin.GetMetrics();
    // INT_MIN is cut to 0, 2147483648 is past 32 bits and keeps its default, and INT_MAX and 99999
    // are cut to kMaxSkinMetric. A negative border becomes 0, width -16 becomes 0, and the
    // unconvertible height keeps 16.
    EXPECT_EQ(0, m.contentLeft);
    EXPECT_EQ(0, m.contentRight);  // past 32 bits: the default
    EXPECT_EQ(kMaxSkinMetric, m.contentTop);
    EXPECT_EQ(0, m.border);
    EXPECT_EQ(kMaxSkinMetric, m.sideBorder);
    EXPECT_EQ(0, skin.Width());
    EXPECT_EQ(16, skin.Height());
    const rectangle* r = RectangleAt(0);
    EXPECT_EQ(0, r->radius_top_left());
    EXPECT_EQ(0, r->radius_top_right());  // unconvertible: 0
    EXPECT_EQ(7, r->radius_bottom_left());
    EXPECT_EQ(0, r->radius_bottom_right());
    EXPECT_EQ(0, r->line_width());
    // Margins past the 1 x 1 picture are cut to it: no inverted slices.
    const NineSliceImage& wide = ImageAt(1)->image();
    EXPECT_FALSE(wide.GetSlice(NineSliceImage::TopLeft).IsEmpty());
    EXPECT_EQ(1, wide.LeftWidth());
    EXPECT_EQ(0, wide.RightWidth());
    EXPECT_EQ(1, wide.TopHeight());
    EXPECT_EQ(0, wide.BottomHeight());
    EXPECT_TRUE(wide.GetSlice(NineSliceImage::Centre).IsEmpty());
    const NineSliceImage& other = ImageAt(2)->image();
    EXPECT_EQ(0, other.LeftWidth());
    EXPECT_EQ(1, other.RightWidth());
    EXPECT_EQ(1, other.TopHeight());
    EXPECT_EQ(0, other.BottomHeight());

    // There are no expectations: the test passes if drawing all these items leaves the buffer's
    // memory alone.
    PaintContext context;  // drawing all of it stays within the buffer
    ASSERT_TRUE(context.BeginOnSize(40, 20));
    const RECT rect = {0, 0, 40, 20};
    skin.Draw(context, rect, nullptr);
}

TEST_F(SkinModelTest, DefinitionsThatAreNoSkinFailCleanly) {
    // Text that is not XML fails, and so does a folder with no definition at all.
    SkinFolder notXml("this is { no XML");
    EXPECT_FALSE(LoadTop(notXml));
    SkinFolder missing;
    EXPECT_FALSE(LoadTop(missing));
    EXPECT_FALSE(skin.Load(L"qlnhost-skin.ini", kDockTop, false, false, kSkinBackground));  // no folder
    const std::wstring deep = L"C:\\" + std::wstring(250, L'd') + L"\\qlnhost-skin.ini";
    // A folder name of 250 characters puts the entry path past MAX_PATH.
    EXPECT_FALSE(skin.Load(deep.c_str(), kDockTop, false, false, kSkinBackground));
    // An unlocked node does not stand in for the locked one.
    SkinFolder unlockedOnly(TopNode("<rectangle/>"));
    ASSERT_TRUE(LoadTop(unlockedOnly));
    // When only the unlocked node exists, asking for the locked one fails and also clears the
    // items loaded just before.
    EXPECT_FALSE(skin.Load(unlockedOnly.EntryPath().c_str(), kDockTop, false, true, kSkinBackground));
    EXPECT_TRUE(skin.Items().empty());
}

TEST_F(SkinModelTest, ADefinitionIsBoundedAndReadOnceForAllItsStates) {
    // Padded with a comment to the byte: at the bound it loads, one byte more is refused.
    const std::string node = TopNode("<rectangle/>");
    const std::string shadow = "<qlnhostskin><top><floating><unlocked><rectangle/></unlocked>"
                               "<shadow-unlocked><image/></shadow-unlocked></floating></top></qlnhostskin>";
    auto padded = [](const std::string& xml, size_t size) {
        // "<!--" and "-->" add 7 characters, so the padded text has exactly `size` bytes.
        return "<!--" + std::string(size - xml.size() - 7, 'x') + "-->" + xml;
    };
    SkinFolder atBound(padded(node, kMaxSkinDefinitionBytes));
    EXPECT_TRUE(LoadTop(atBound));
    SkinFolder over(padded(node, kMaxSkinDefinitionBytes + 1));
    EXPECT_FALSE(LoadTop(over));
    SkinDefinition definition;
    EXPECT_FALSE(definition.Open(over.EntryPath().c_str()));
    // A refused open leaves no document.
    EXPECT_EQ(nullptr, definition.Document());

    // Both states come from the one read, even when the file has gone since.
    SkinFolder both(shadow);
    // Open reads the file once. Later Loads choose their node from that stored document even after
    // the file is deleted.
    ASSERT_TRUE(definition.Open(both.EntryPath().c_str()));
    ASSERT_TRUE(DeleteFileW((both.Path() + L"\\qlnhost.xml").c_str()));
    EXPECT_TRUE(skin.Load(definition, kDockTop, false, false, kSkinBackground));
    EXPECT_EQ(L"qlnhostskin/top/floating/unlocked", skin.NodePath());
    EXPECT_TRUE(skin.Load(definition, kDockTop, false, false, kSkinShadow));
    EXPECT_EQ(L"qlnhostskin/top/floating/shadow-unlocked", skin.NodePath());
    // The definition has no locked node, so this Load fails.
    EXPECT_FALSE(skin.Load(definition, kDockTop, false, true, kSkinBackground));
}

TEST_F(SkinModelTest, ItemsAndTheirPatternsAreBounded) {
    std::string fills;
    // Both the patterns of one rectangle and the item count go 5 past their bounds. The extra ones
    // are dropped.
    for (size_t i = 0; i < kMaxItemPatterns + 5; ++i) fills += "<solid><color value='#123'/></solid>";
    std::string items = "<rectangle><fill>" + fills + "</fill><stroke>" + fills + "</stroke></rectangle>";
    for (size_t i = 0; i < kMaxSkinItems + 5; ++i) items += "<rectangle/>";
    SkinFolder folder(TopNode(items));
    ASSERT_TRUE(LoadTop(folder));
    EXPECT_EQ(kMaxSkinItems, skin.Items().size());
    EXPECT_EQ(kMaxItemPatterns, RectangleAt(0)->fills().size());
    EXPECT_EQ(kMaxItemPatterns, RectangleAt(0)->strokes().size());
}

TEST_F(SkinModelTest, ASkinFitsAMonitorOnlyWhenEverySizeDoes) {
    // The monitor is 1280 x 1024. The content margins must add up to at most 1280 across (641 +
    // 640 fails) and 1024 down. Width, height, border and side-border each fail just past these
    // sizes.
    const RECT monitor = {-1280, 0, 0, 1024};  // left of the primary monitor
    struct Case {
        const char* attributes;
        bool fits;
    } cases[] = {
        {"", true},
        {"content-left='640' content-right='640' content-top='500' content-bottom='524' width='1280' height='1024' "
         "border='1024' side-border='1024'",
         true},
        {"content-left='641' content-right='640'", false},
        {"content-top='1000' content-bottom='25'", false},
        {"width='1281'", false},
        {"height='1025'", false},
        {"border='1025'", false},
        {"side-border='1025'", false},
        {"content-left='32767' content-right='32767' content-top='32767' content-bottom='32767' border='32767' "
         "side-border='32767' width='32767' height='32767'",
         false},
    };
    for (const Case& c : cases) {
        SkinFolder folder(TopNode("<rectangle/>", c.attributes));
        ASSERT_TRUE(LoadTop(folder)) << c.attributes;
        EXPECT_EQ(c.fits, SkinFitsMonitor(skin, monitor)) << c.attributes;
    }
}

TEST_F(SkinModelTest, EntitiesNeitherExpandNorReachOtherFiles) {
    // A billion laughs: refused, not expanded into memory and time.
    std::string bomb = "<?xml version='1.0'?><!DOCTYPE qlnhostskin [<!ENTITY a 'aaaaaaaaaa'>";
    // Each entity from b to j repeats the previous one 10 times, so &j; would expand to 10^10
    // characters.
    for (char c = 'b'; c <= 'j'; ++c) {
        const char previous[] = {char(c - 1), 0};
        bomb += std::string("<!ENTITY ") + c + " '";
        for (int i = 0; i < 10; ++i) bomb += std::string("&") + previous + ";";
        bomb += "'>";
    }
    bomb += "]>" + TopNode("<rectangle><fill><solid><color value='&j;'/></solid></fill></rectangle>");
    SkinFolder bombFolder(bomb);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LoadTop(bombFolder));
    // Load must refuse the text well within 10 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // An external entity naming a file outside the skin: its items never arrive.
    qlntest::TempDir outside(L"skinsecret");
    ASSERT_TRUE(qlntest::WriteFileBytes(outside.File(L"secret.xml"),
                                        "<rectangle><fill><solid><color value='#f00'/></solid></fill></rectangle>"));
    std::string secretPath;
    // The path is narrowed character by character to build the file URL.
    for (wchar_t c : outside.File(L"secret.xml")) secretPath += char(c);
    SkinFolder external("<?xml version='1.0'?><!DOCTYPE qlnhostskin [<!ENTITY secret SYSTEM 'file:///" + secretPath +
                        "'>]>" + TopNode("&secret;"));
    EXPECT_FALSE(LoadTop(external));
    // The items in the outside file never arrive.
    EXPECT_TRUE(skin.Items().empty());
}

}  // namespace
