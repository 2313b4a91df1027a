// The engine: language files into the string table, lookups, descriptions from
// files and "XUILIB" resources, the element factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XUIArray.h"
#include "XUIDialog.h"
#include "XUIEngine.h"
#include "XUIImageEngine.h"
#include "VmDIBTestSupport.h"
#include "XUIXml.h"
#include "XmlDocument.h"
#include "XUITestHarness.h"
#include "qlntest.h"

namespace {

// Tests of CXUIEngine and the helpers around it: language files read into a string table and
// looked up by id and attribute, the growth of that table, the element factory, descriptions
// loaded from files or from XUILIB resources named with a 'res:' prefix, the depth limit on
// description trees, and drawing pictures from resources. EngineTest gives each test a new engine
// bound to the running executable's module, so resource names resolve against the test binary,
// plus a temporary directory for files written with WriteLanguageFile. Members are destroyed in
// reverse order: the engine first, then the directory, then the COM scope. The last group draws
// onto small canvases and checks pixel colours.
class EngineTest : public testing::Test {
protected:
    // The path is returned even if writing failed; EXPECT records the failure and the later load
    // simply finds no file.
    std::wstring WriteLanguageFile(const std::wstring& name, const std::string& xml) {
        std::wstring path = m_dir.File(name);
        EXPECT_TRUE(qlntest::WriteFileBytes(path, xml));
        return path;
    }

    xuitest::ComScope m_com;
    qlntest::TempDir m_dir{L"xuiengine"};
    CXUIEngine m_engine{GetModuleHandleW(nullptr)};
};

// Six string records, five with an id; the two 'title' records differ in attr, and 'TITLE' repeats
// the first key ignoring case.
const char kLanguageFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<strings>\n"
    "  <string id=\"title\" loc=\"Titel\"/>\n"
    "  <!-- a comment among the records -->\n"
    "  <string id=\"title\" attr=\"caption\" loc=\"Beschriftung\"/>\n"
    "  <string attr=\"caption\" loc=\"record without id\"/>\n"
    "  <string id=\"TITLE\" loc=\"second with the same key\"/>\n"
    "  <string id=\"empty\" attr=\"value\"/>\n"
    "  <string id=\"umlaut\" loc=\"\xC3\x9C" "ber\"/>\n"
    "</strings>\n";

TEST_F(EngineTest, LanguageFileLookups) {
    // LoadStrings returns how many entries it added; the repeated key and the record without loc
    // both count, giving 5.
    EXPECT_EQ(5, m_engine.LoadStrings(WriteLanguageFile(L"de.xml", kLanguageFile).c_str()));
    ASSERT_EQ(5, m_engine.GetStringCount()) << "comments and id-less records are no entries";

    struct Lookup {
        const wchar_t* id;
        const wchar_t* attr;
        const wchar_t* expected;  // null: not found
    };
    const Lookup lookups[] = {
        {L"title", nullptr, L"Titel"},              // entry without attr: only a null attr
        {L"title", L"caption", L"Beschriftung"},    // entry with attr: that attr only
        {L"Title", L"CAPTION", L"Beschriftung"},    // ids and attrs ignore letter case
        {L"title", L"value", nullptr},
        {L"TiTlE", nullptr, L"Titel"},              // first of equal keys wins
        {L"missing", nullptr, nullptr},
        {nullptr, nullptr, nullptr},                // a null id matches nothing
        {nullptr, L"caption", nullptr},             // not even the record that had no id
        {L"empty", L"value", nullptr},              // an entry without loc finds nothing
        {L"umlaut", nullptr, L"\u00DCber"},
    };
    for (const Lookup& lookup : lookups) {
        // FindString returns null when nothing matches; GetString below returns the fallback
        // instead.
        const wchar_t* found = m_engine.FindString(lookup.id, lookup.attr);
        // A null id or attr is shown as "(null)" so the trace never narrows a null pointer.
        SCOPED_TRACE(xuitest::Narrow(std::wstring(lookup.id ? lookup.id : L"(null)") + L"/" +
                                     (lookup.attr ? lookup.attr : L"(null)")));
        if (lookup.expected) {
            ASSERT_NE(nullptr, found);
            EXPECT_STREQ(lookup.expected, found);
        } else {
            EXPECT_EQ(nullptr, found);
        }
        // GetString gives the table's text where FindString finds one, and the third argument,
        // here "English", otherwise.
        const wchar_t* text = m_engine.GetString(lookup.id, lookup.attr, L"English");
        EXPECT_STREQ(lookup.expected ? lookup.expected : L"English", text);
    }
}

TEST_F(EngineTest, FilesThatAddNothing) {
    m_engine.LoadStrings(WriteLanguageFile(L"good.xml", "<strings><string id=\"a\" loc=\"A\"/></strings>").c_str());
    ASSERT_EQ(1, m_engine.GetStringCount());
    const struct {
        const wchar_t* name;
        const char* xml;  // null: no file
    } cases[] = {
        {L"missing.xml", nullptr},
        {L"malformed.xml", "<strings><string id=\"b\" loc=\"B\"></strings>"},
        {L"otherroot.xml", "<texts><string id=\"b\" loc=\"B\"/></texts>"},
        {L"nostring.xml", "<strings><text id=\"b\" loc=\"B\"/></strings>"},
        {L"empty.xml", ""},
        {L"doctype.xml", "<!DOCTYPE strings [<!ENTITY b \"B\">]><strings><string id=\"b\" loc=\"&b;\"/></strings>"},
    };
    // Each bad file must add nothing and leave the one good entry untouched: a missing file, a
    // parse error, another root, records under another tag, an empty file, and one relying on a
    // DTD entity.
    for (const auto& c : cases) {
        SCOPED_TRACE(xuitest::Narrow(c.name));
        // For the missing case only the path is built; no file is written.
        std::wstring path = c.xml ? WriteLanguageFile(c.name, c.xml) : m_dir.File(c.name);
        EXPECT_EQ(0, m_engine.LoadStrings(path.c_str()));
        EXPECT_EQ(1, m_engine.GetStringCount()) << "the table stays as it was";
        EXPECT_STREQ(L"A", m_engine.FindString(L"a", nullptr));
    }
    // A null path also adds nothing.
    EXPECT_EQ(0, m_engine.LoadStrings(nullptr));
}

TEST_F(EngineTest, SwitchingLanguagesReplacesTheTable) {
    std::wstring german = WriteLanguageFile(L"de.xml", "<strings><string id=\"ok\" loc=\"Gut\"/>"
                                                       "<string id=\"only-de\" loc=\"nur\"/></strings>");
    std::wstring french = WriteLanguageFile(L"fr.xml", "<strings><string id=\"ok\" loc=\"Bien\"/></strings>");
    m_engine.LoadStrings(german.c_str());
    // LoadStrings appends, so without this clear the German entries would survive the switch.
    m_engine.ClearStrings();
    m_engine.LoadStrings(french.c_str());
    EXPECT_EQ(1, m_engine.GetStringCount());
    EXPECT_STREQ(L"Bien", m_engine.GetString(L"ok", nullptr, L"OK"));
    // 'only-de' lived only in the cleared table, so the fallback comes back.
    EXPECT_STREQ(L"only", m_engine.GetString(L"only-de", nullptr, L"only"));
    m_engine.ClearStrings();
    EXPECT_EQ(0, m_engine.GetStringCount());
    // An empty table answers every lookup with the fallback.
    EXPECT_STREQ(L"OK", m_engine.GetString(L"ok", nullptr, L"OK"));
}

TEST(EngineImages, ForwardedDrawsReachTheHostsDrawImage) {
    xuitest::CRecordingEngine engine;
    // The recording engine logs each draw as a line of call name, image name and numbers; a
    // forwarded draw is logged as DrawImage, and TRUE is logged as 1.
    engine.DrawImageForward(nullptr, 1, 2, 3, 4, L"logo");
    engine.DrawImageEx(nullptr, 5, 6, 7, 8, L"strip", 4, 2, TRUE);
    CXUIEngine plain(GetModuleHandleW(nullptr));
    plain.DrawImageForward(nullptr, 1, 2, 3, 4, L"logo");  // the base draws nothing
    // A plain engine reports 0 for IsInViewer.
    EXPECT_EQ(0, plain.IsInViewer());
    EXPECT_EQ((std::vector<std::wstring>{L"DrawImage logo 1 2 3 4", L"DrawImageEx strip 5 6 7 8 4 2 1"}),
              engine.draws);
}

// Fails every reallocation, as an exhausted heap would.
void* FailingRealloc(void*, size_t) { return nullptr; }

TEST(GrowByOne, FailureKeepsTheOldBlock) {
    int* block = static_cast<int*>(std::malloc(2 * sizeof(int)));
    ASSERT_NE(nullptr, block);
    block[0] = 7;
    block[1] = 8;
    int* before = block;
    // When reallocation fails GrowByOne returns false and leaves the pointer and contents as they
    // were, so the caller still holds a valid block.
    EXPECT_FALSE(xui::GrowByOne(&block, 2, FailingRealloc));
    EXPECT_EQ(before, block);
    EXPECT_EQ(7, block[0]);
    EXPECT_EQ(8, block[1]);
    // With the default reallocator the block gets room for a third element and keeps the first
    // two.
    ASSERT_TRUE(xui::GrowByOne(&block, 2));
    block[2] = 9;
    EXPECT_EQ(7, block[0]);
    EXPECT_EQ(9, block[2]);
    std::free(block);
}

// Counts the string table's reallocations.
int g_tableReallocations = 0;
// Counts each call, then forwards to realloc so growth still works.
void* CountingRealloc(void* block, size_t bytes) {
    ++g_tableReallocations;
    return std::realloc(block, bytes);
}

TEST_F(EngineTest, ALargeLanguageFileGrowsTheTableInFewSteps) {
    const int records = 20000;
    std::string xml = "<strings>";
    for (int i = 0; i < records; ++i)
        xml += "<string id=\"s" + std::to_string(i) + "\" loc=\"t" + std::to_string(i) + "\"/>";
    xml += "</strings>";
    const std::wstring path = WriteLanguageFile(L"large.xml", xml);
    g_tableReallocations = 0;
    // This engine gets the counting reallocator, so only its table's growth is counted.
    CXUIEngine engine(GetModuleHandleW(nullptr), CountingRealloc);
    // Every one of the 20,000 records is added.
    ASSERT_EQ(records, engine.LoadStrings(path.c_str()));
    // Growing by half again: about log1.5(20000 / 16) steps, where one step per record
    // would copy the table over and over.
    EXPECT_LE(g_tableReallocations, 25);
    EXPECT_STREQ(L"t0", engine.FindString(L"s0", nullptr));
    // Lookup ignores case, so 'S19999' finds the record 's19999'.
    EXPECT_STREQ(L"t19999", engine.FindString(L"S19999", nullptr));
    // A second file appends to the same table, whose room is used before it grows again.
    const int before = g_tableReallocations;
    const std::wstring one = WriteLanguageFile(L"one.xml", "<strings><string id=\"x\" loc=\"X\"/></strings>");
    ASSERT_EQ(1, engine.LoadStrings(one.c_str()));
    // One more record costs at most one reallocation, and none when spare room is left.
    EXPECT_LE(g_tableReallocations, before + 1);
    EXPECT_STREQ(L"X", engine.FindString(L"x", nullptr));
    // A cleared table has no room left.
    engine.ClearStrings();
    ASSERT_EQ(1, engine.LoadStrings(one.c_str()));
    // After clearing, the table grows again from empty and the record is found.
    EXPECT_STREQ(L"X", engine.FindString(L"x", nullptr));
}

TEST(GrowGeometrically, FailureKeepsTheOldBlockAndItsRoom) {
    int* block = nullptr;
    int capacity = 0;
    // Growing from nothing with count 0 allocates a first block and sets capacity to at least 1.
    ASSERT_TRUE(xui::GrowGeometrically(&block, 0, &capacity));
    ASSERT_GE(capacity, 1);
    for (int i = 0; i < capacity; ++i) block[i] = i;
    const int full = capacity;
    int* before = block;
    EXPECT_TRUE(xui::GrowGeometrically(&block, full - 1, &capacity, FailingRealloc)) << "room left: no reallocation";
    // With count equal to capacity the block must grow; the failing reallocator makes the call
    // return false and leaves pointer, capacity and contents unchanged.
    EXPECT_FALSE(xui::GrowGeometrically(&block, full, &capacity, FailingRealloc));
    EXPECT_EQ(before, block);
    EXPECT_EQ(full, capacity);
    EXPECT_EQ(full - 1, block[full - 1]);
    std::free(block);
}

TEST_F(EngineTest, FactoryKnowsItsTagsIgnoringCase) {
    CXUIElement* element = nullptr;
    const struct {
        const wchar_t* tag;
        const wchar_t* queryTag;  // null: the factory makes nothing
    } cases[] = {
        {L"dialog", L"dialog"}, {L"DIALOG", L"dialog"}, {L"box", L"box"},       {L"vbox", L"box"},
        {L"HBox", L"box"},      {L"spacer", L"spacer"}, {L"nonsense", nullptr}, {L"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(xuitest::Narrow(c.tag ? c.tag : L"(null)"));
        // The caller owns what CreateElement returns, and unique_ptr deletes it each round; an
        // unknown, empty or null tag gives null.
        std::unique_ptr<CXUIElement> made(m_engine.CreateElement(c.tag, nullptr));
        if (!c.queryTag) {
            EXPECT_EQ(nullptr, made);
            continue;
        }
        ASSERT_NE(nullptr, made);
        // QueryTag answers 1 for the element's own tag and sets the out pointer to it; vbox and
        // hbox answer as box.
        EXPECT_EQ(1, made->QueryTag(c.queryTag, &element));
        EXPECT_EQ(made.get(), element);
        // A tag the element is not gives 0 and resets the out pointer to null.
        EXPECT_EQ(0, made->QueryTag(L"label", &element));
        EXPECT_EQ(nullptr, element);
    }
}

TEST_F(EngineTest, EveryTagOfTheFormatMakesItsElement) {
    // Tag and what its element answers to QueryTag; all 51 rows of the factory.
    const struct {
        const wchar_t* tag;
        const wchar_t* queryTag;
    } tags[] = {
        {L"window", L"window"},         {L"dialog", L"dialog"},         {L"textbox", L"textbox"},
        {L"box", L"box"},               {L"button", L"button"},         {L"groupbox", L"groupbox"},
        {L"label", L"label"},           {L"checkbox", L"checkbox"},     {L"radio", L"radio"},
        {L"combobox", L"combobox"},     {L"menupopup", L"menupopup"},   {L"menuitem", L"menuitem"},
        {L"radiogroup", L"radiogroup"}, {L"spin", L"spin"},             {L"tabbox", L"tabbox"},
        {L"tabpanel", L"tabpanel"},     {L"vbox", L"box"},              {L"hbox", L"box"},
        {L"spacer", L"spacer"},         {L"menubar", L"menubar"},       {L"listitem", L"listitem"},
        {L"menuseparator", L"menuseparator"}, {L"tabswitcher", L"tabswitcher"}, {L"tab", L"tab"},
        {L"color", L"color"},           {L"slider", L"slider"},         {L"hotkey", L"hotkey"},
        {L"picture", L"picture"},       {L"listbox", L"listbox"},       {L"line", L"line"},
        {L"url", L"url"},               {L"list", L"list"},             {L"selectfile", L"selectfile"},
        {L"ext", L"ext"},               {L"listcol", L"listcol"},       {L"checkslist", L"checkslist"},
        {L"checkitem", L"checkitem"},   {L"freedraw", L"freedraw"},     {L"disabler", L"disabler"},
        {L"sendcmd", L"sendcmd"},       {L"progress", L"progress"},     {L"openhelp", L"openhelp"},
        {L"datepicker", L"datepicker"}, {L"selectfolder", L"selectfolder"}, {L"toolbar", L"toolbar"},
        {L"toolbarbutton", L"toolbarbutton"}, {L"rtf", L"rtf"},         {L"statusbar", L"statusbar"},
        {L"sbpart", L"sbpart"},         {L"vsplitter", L"vsplitter"},   {L"hsplitter", L"hsplitter"},
    };
    // Fails the build if a row is added or removed without updating the count.
    static_assert(sizeof tags / sizeof tags[0] == 51, "every row of the factory");
    std::string xml = "<dialog>";
    for (const auto& c : tags) {
        std::unique_ptr<CXUIElement> made(m_engine.CreateElement(c.tag, nullptr));
        ASSERT_NE(nullptr, made) << xuitest::Narrow(c.tag);
        // QueryTag also accepts a null out pointer.
        EXPECT_EQ(1, made->QueryTag(c.queryTag, nullptr)) << xuitest::Narrow(c.tag);
        const std::string tag = xuitest::Narrow(c.tag);
        // Each tag also goes into one description, with an id built from the tag.
        xml += "<" + tag + " id='" + tag + "-element'/>";
    }
    xml += "</dialog>";
    // One description using every tag loads with none of them missing.
    CXUIDialog dialog(nullptr, &m_engine, nullptr);
    ASSERT_EQ(1, dialog.LoadFromURL(WriteLanguageFile(L"everytag.xml", xml).c_str(), L"dialog", nullptr));
    // Every tag became a direct child of the dialog; none was skipped as unknown.
    EXPECT_EQ(51, dialog.GetChildCount());
    for (const auto& c : tags) {
        const std::wstring id = std::wstring(c.tag) + L"-element";
        CXUIElement* element = dialog.FindById(id.c_str());
        ASSERT_NE(nullptr, element) << xuitest::Narrow(id);
        EXPECT_EQ(1, element->QueryTag(c.queryTag, nullptr)) << xuitest::Narrow(id);
    }
}

// One load: the URL, whether it loads, and the caption and child id expected when it does.
struct DescriptionCase {
    const wchar_t* url;
    bool loads;
    const wchar_t* caption;
    const wchar_t* innerId;
};

TEST_F(EngineTest, DescriptionsFromResourcesAndFiles) {
    const std::string fileXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                "<dialog caption=\"From file\"><box id=\"inner\"/></dialog>";
    std::wstring path = m_dir.File(L"described.xml");
    ASSERT_TRUE(qlntest::WriteFileBytes(path, fileXml));

    const std::wstring capitalPrefix = L"RES:" + path;  // a path, and no such file
    // A lower-case 'res:' names a resource in the module passed to LoadFromURL; the upper-case
    // form is neither a resource name nor an existing file, so it fails.
    const DescriptionCase cases[] = {
        {L"res:bom.xml", true, L"With mark", L"inner"},
        {L"res:nobom.xml", true, L"Gr\u00F6\u00DFe ohne Marke", L"inner"},
        {L"res:missing.xml", false, nullptr, nullptr},
        {capitalPrefix.c_str(), false, nullptr, nullptr},
        {path.c_str(), true, L"From file", L"inner"},
        {nullptr, false, nullptr, nullptr},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(xuitest::Narrow(c.url ? c.url : L"(null)"));
        CXUIDialog dialog(c.url, &m_engine, nullptr);
        // LoadFromURL returns 1 on success and 0 otherwise, a null URL included.
        ASSERT_EQ(c.loads ? 1 : 0, dialog.LoadFromURL(c.url, L"dialog", m_engine.GetModule()));
        if (!c.loads) {
            // A failed load leaves the dialog without children.
            EXPECT_EQ(0, dialog.GetChildCount());
            continue;
        }
        EXPECT_STREQ(c.caption, dialog.GetCaption());
        ASSERT_NE(nullptr, dialog.FindById(c.innerId));
    }
}

TEST_F(EngineTest, DescriptionNeedsItsRootElement) {
    std::wstring path = m_dir.File(L"window.xml");
    ASSERT_TRUE(qlntest::WriteFileBytes(path, "<window><box id=\"x\"/></window>"));
    CXUIDialog dialog(path.c_str(), &m_engine, nullptr);
    // The root tag must be the name given as second argument, so a window root fails and none of
    // its elements are kept.
    EXPECT_EQ(0, dialog.LoadFromURL(path.c_str(), L"dialog", nullptr));
    EXPECT_EQ(nullptr, dialog.FindById(L"x"));
}

TEST_F(EngineTest, DescriptionsNestedTooDeepFailCleanly) {
    // A description as deep as allowed loads; one level more fails.
    for (int depth : {CXUIElement::kMaxDepth, CXUIElement::kMaxDepth + 1}) {
        SCOPED_TRACE(depth);
        std::string xml = "<dialog>";
        // The dialog is level 1, so boxes on levels 2 to depth-1 plus the leaf put 'deepest'
        // exactly at depth; for a depth of 4, boxes sit on levels 2 and 3 and the leaf on 4.
        for (int level = 2; level < depth; ++level) xml += "<box>";
        xml += "<box id=\"deepest\"/>";  // at the given depth, the dialog being 1
        for (int level = 2; level < depth; ++level) xml += "</box>";
        xml += "</dialog>";
        std::wstring path = m_dir.File(L"deep.xml");
        ASSERT_TRUE(qlntest::WriteFileBytes(path, xml));
        CXUIDialog dialog(path.c_str(), &m_engine, nullptr);
        const bool allowed = depth <= CXUIElement::kMaxDepth;
        // One level past kMaxDepth makes the whole load fail, not just drop the deepest box.
        EXPECT_EQ(allowed ? 1 : 0, dialog.LoadFromURL(path.c_str(), L"dialog", nullptr));
        EXPECT_EQ(allowed, dialog.FindById(L"deepest") != nullptr);
    }

    // A tree built in memory has no parser to limit it: 20,000 levels.
    IXMLDOMDocument2* document = nullptr;
    ASSERT_EQ(S_OK, CreateXmlDocument(&document));
    IXMLDOMNode* parent = nullptr;
    // The document itself is the first parent; each new element is appended to the one before,
    // making a single chain.
    document->QueryInterface(__uuidof(IXMLDOMNode), reinterpret_cast<void**>(&parent));
    // The loop stops early if an append fails and leaves parent null, which the assert below
    // catches.
    for (int level = 0; level < 20000 && parent; ++level) {
        IXMLDOMElement* element = nullptr;
        CBstr name(level == 0 ? L"dialog" : L"box");
        IXMLDOMNode* appended = nullptr;
        if (SUCCEEDED(document->createElement(name, &element))) {
            parent->appendChild(element, &appended);
            element->Release();
        }
        // The old parent's reference is released and the appended node's reference becomes the new
        // parent; only the last one is released after the loop.
        parent->Release();
        parent = appended;
    }
    ASSERT_NE(nullptr, parent);
    parent->Release();
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(S_OK, document->get_documentElement(&root));
    CXUIDialog dialog(nullptr, &m_engine, nullptr);
    // ReadXML takes the root element directly, so only the element code's own depth limit can stop
    // it.
    dialog.ReadXML(root);
    // IsTooDeep records that reading stopped at the limit.
    EXPECT_TRUE(dialog.IsTooDeep());
    EXPECT_EQ(0, dialog.GetChildCount()) << "the branch that went too deep is dropped";
    root->Release();
    document->Release();
}

TEST(ResourceText, OddByteCountsAndMarks) {
    // The resource reader in isolation: a description of an odd byte size loses only the
    // odd byte, and only one leading mark goes.
    EXPECT_EQ(nullptr, xui::LoadResourceText(GetModuleHandleW(nullptr), L"missing.xml", L"XUILIB"));
    xui::OwnedText text = xui::LoadResourceText(GetModuleHandleW(nullptr), L"bom.xml", L"XUILIB");
    ASSERT_NE(nullptr, text);
    // The first character is '<', so at most a leading mark was removed and nothing of the markup.
    EXPECT_EQ(L'<', text[0]);
    // ResourceNameOf strips only a lower-case 'res:' prefix and gives null for the upper-case
    // form.
    EXPECT_EQ(nullptr, xui::ResourceNameOf(L"RES:bom.xml"));
    EXPECT_STREQ(L"bom.xml", xui::ResourceNameOf(L"res:bom.xml"));
}

}  // namespace

// The resource pictures of the skins installer and the components manager ------------------

namespace {

// White with alpha 0; Rgb ignores alpha, so this reads back as 0xFFFFFF.
const vmdibtest::Bgra kWhite = {255, 255, 255, 0};

// 0xRRGGBB of a canvas pixel.
DWORD Rgb(const vmdibtest::Canvas& canvas, int x, int y) {
    const vmdibtest::Bgra pixel = canvas.At(x, y);
    // Packs red, green and blue as 0xRRGGBB and drops alpha.
    return (DWORD(pixel.r) << 16) | (DWORD(pixel.g) << 8) | pixel.b;
}

bool AllWhite(const vmdibtest::Canvas& canvas) {
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (Rgb(canvas, x, y) != 0xFFFFFF) return false;
    return true;
}

}  // namespace

TEST(ResourceImageEngine, FramesOfAStripAndPicturesThatAreNotThere) {
    CMyXUIEngine engine(GetModuleHandleW(nullptr));
    // The strip holds red, green and blue frames stacked; each is drawn over 8 x 8.
    struct Case {
        int frames, index;
        BOOL horizontal;
        DWORD colour;  // 0xFFFFFF: nothing drawn
    } cases[] = {
        {3, 0, FALSE, 0xFF0000}, {3, 1, FALSE, 0x00FF00}, {3, 2, FALSE, 0x0000FF},
        {3, 3, FALSE, 0xFFFFFF},   // past the last frame
        {3, -1, FALSE, 0xFFFFFF},
        {0, 0, FALSE, 0xFFFFFF},   // a strip of no frames
        {-3, 0, FALSE, 0xFFFFFF},
        {5, 0, TRUE, 0xFFFFFF},    // side by side, five frames in 4 pixels have none each
    };
    // A bad frame count or index, or frames too narrow for a pixel, must leave every pixel white.
    for (const Case& c : cases) {
        vmdibtest::Canvas canvas(16, 16, kWhite);
        // The target starts at (4,4) and spans 8 x 8, so (4,4) and (11,11) are inside and (3,3)
        // and (12,12) lie just outside.
        engine.DrawImageEx(canvas.Dc(), 4, 4, 8, 8, L"strip.png", c.frames, c.index, c.horizontal);
        if (c.colour == 0xFFFFFF) {
            EXPECT_TRUE(AllWhite(canvas)) << c.frames << " " << c.index;
            continue;
        }
        EXPECT_EQ(c.colour, Rgb(canvas, 4, 4)) << c.index;
        EXPECT_EQ(c.colour, Rgb(canvas, 11, 11)) << c.index;
        EXPECT_EQ(0xFFFFFFu, Rgb(canvas, 12, 12)) << c.index;
        EXPECT_EQ(0xFFFFFFu, Rgb(canvas, 3, 3)) << c.index;
    }

    vmdibtest::Canvas whole(16, 16, kWhite);
    // The image name matches ignoring case; the whole strip drawn into 4 x 12 shows its first
    // frame red at the top and its last blue at the bottom.
    engine.DrawImage(whole.Dc(), 0, 0, 4, 12, L"STRIP.PNG");
    EXPECT_EQ(0xFF0000u, Rgb(whole, 1, 1));
    EXPECT_EQ(0x0000FFu, Rgb(whole, 1, 10));

    // A name that is missing, empty or null draws nothing with either call.
    for (const wchar_t* missing : {L"missing.png", L"", static_cast<const wchar_t*>(nullptr)}) {
        vmdibtest::Canvas canvas(16, 16, kWhite);
        engine.DrawImage(canvas.Dc(), 0, 0, 16, 16, missing);
        engine.DrawImageEx(canvas.Dc(), 0, 0, 16, 16, missing, 3, 0, FALSE);
        EXPECT_TRUE(AllWhite(canvas));
    }
}
