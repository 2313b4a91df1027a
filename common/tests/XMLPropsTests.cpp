/*
 * Tests CXMLProps, a cursor over an XML DOM: a stack of current elements where CreateDocument,
 * Load, CreateChild and a hit of SelectChild push, Pop and RemoveCurrent pop, NextSibling replaces
 * the top, and the attribute and text calls act on the top. Each test gets COM from the fixture
 * and its own temporary folder, and checks files by their bytes, their hidden attribute and the
 * folder's listing. Save tests cover rewriting in place, saving to another path, writes that fail
 * part of the way, a file held open and two threads saving at once. Load tests cover missing,
 * damaged and wrong-root files and the refusal of document type declarations.
 */
#include "XMLProps.h"
#include "XmlDocument.h"

#include "Handles.h"
#include "WholeFile.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qlntest.h"

namespace {

class XMLPropsTest : public testing::Test {
protected:
    // The DOM is a COM object, so COM is initialized around every test.
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    // Takes a string the getters return for the caller to free, frees it with free, and maps null
    // to "<null>" so a missing value reads clearly in a failure.
    static std::wstring Owned(wchar_t* text) {
        std::wstring result = text ? text : L"<null>";
        free(text);
        return result;
    }
    static DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }
    static std::string Contents(const std::wstring& path) {
        std::string bytes;
        qlntest::ReadFileBytes(path, &bytes);
        return bytes;
    }

    // The names of the files in the case's folder (contents are compared apart: a list
    // printed whole says little).
    std::vector<std::wstring> FileNames() const {
        std::vector<std::wstring> names;
        for (const auto& entry : qlntest::ReadTree(dir.Path())) names.push_back(entry.first);
        return names;
    }

    // A fresh folder per test, so FileNames sees only that test's files.
    qlntest::TempDir dir{L"xmlprops"};
};

TEST_F(XMLPropsTest, CreatedDocumentRoundTripsThroughAFile) {
    const std::wstring path = dir.File(L"store.xml");
    {
        CXMLProps xml;
        ASSERT_EQ(1, xml.CreateDocument(path.c_str(), L"qlnhost"));
        // Arguments are name, value, default and omit flag; 7 differs from the default 1, so it is
        // written.
        EXPECT_EQ(1, xml.SetIntAttr(L"nextID", 7, 1, 1));
        ASSERT_EQ(1, xml.CreateChild(L"toolbar", nullptr));
        EXPECT_EQ(1, xml.SetIntAttr(L"left", -20, 0, 0));
        EXPECT_EQ(1, xml.SetUIntAttr(L"mask", 0xFFFFFFFFu));
        // An ampersand, an angle bracket and a non-ASCII letter must survive escaping and the
        // UTF-8 round trip.
        EXPECT_EQ(1, xml.SetStringAttr(L"name", L"Caf\u00e9 & <bar>"));
        EXPECT_EQ(1, xml.SetText(L"data", L"0A0B"));
        xml.Pop();
        // A null path saves to the path given to CreateDocument.
        ASSERT_EQ(1, xml.Save(nullptr));
    }
    EXPECT_NE(0u, Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
    // find returning 0 means the file starts with the UTF-8 declaration.
    EXPECT_EQ(0, Contents(path).find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << Contents(path);

    CXMLProps xml;
    ASSERT_EQ(1, xml.Load(path.c_str(), L"qlnhost"));
    EXPECT_EQ(7, xml.GetIntAttr(L"nextID", 1));
    ASSERT_EQ(1, xml.SelectChild(L"toolbar", 0));
    EXPECT_EQ(-20, xml.GetIntAttr(L"left", 0));
    // GetUIntAttr refuses the negative text and returns its default.
    EXPECT_EQ(3u, xml.GetUIntAttr(L"left", 3)) << "a negative value does not convert to unsigned";
    EXPECT_EQ(0xFFFFFFFFu, xml.GetUIntAttr(L"mask", 0));
    EXPECT_EQ(L"Caf\u00e9 & <bar>", Owned(xml.GetStringAttr(L"name", nullptr)));
    ASSERT_EQ(1, xml.SelectChild(L"data", 0));
    EXPECT_EQ(L"0A0B", Owned(xml.GetText()));
    xml.Pop();
    // After Pop the current element is toolbar again, so "self::" matches it and the selection
    // pushes it.
    EXPECT_EQ(1, xml.SelectChild(L"self::toolbar[@left='-20']", 0)) << "selection speaks XPath";
}

TEST_F(XMLPropsTest, AttributeDefaultsAndConversions) {
    CXMLProps xml;
    ASSERT_EQ(1, xml.CreateDocument(nullptr, L"root"));
    xml.SetStringAttr(L"word", L"abc");
    xml.SetStringAttr(L"number", L"42");
    struct Row { const wchar_t* name; int def; int expectInt; unsigned expectUInt; } rows[] = {
        {L"missing", 5, 5, 5u},
        {L"word", 9, 9, 9u},          // does not convert: the default
        {L"number", 0, 42, 42u},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expectInt, xml.GetIntAttr(row.name, row.def)) << row.name;
        // The same int default is passed to the unsigned getter, so a miss or failed conversion
        // returns it converted.
        EXPECT_EQ(row.expectUInt, xml.GetUIntAttr(row.name, row.def)) << row.name;
    }
    EXPECT_EQ(nullptr, xml.GetStringAttr(L"missing", nullptr));
    const wchar_t* fallback = L"fallback";
    // For a missing attribute the default is duplicated, so the caller frees the result either
    // way.
    wchar_t* copy = xml.GetStringAttr(L"missing", fallback);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(fallback, copy) << "the default comes back as a copy the caller frees";
    EXPECT_EQ(L"fallback", Owned(copy));

    VARIANT raw;
    // Returns 0 for a missing attribute. For a present one it returns 1 and fills a VARIANT the
    // caller clears, holding a BSTR even for numeric text.
    EXPECT_EQ(0, xml.GetAttribute(L"missing", &raw));
    ASSERT_EQ(1, xml.GetAttribute(L"number", &raw));
    EXPECT_EQ(VT_BSTR, raw.vt);
    VariantClear(&raw);
}

TEST_F(XMLPropsTest, SetIntAttrOmitsTheDefaultOnlyWhenAsked) {
    CXMLProps xml;
    ASSERT_EQ(1, xml.CreateDocument(nullptr, L"root"));
    xml.SetIntAttr(L"size", 3, 0, 0);
    // With the omit flag set and value equal to the default, the attribute is removed rather than
    // written.
    EXPECT_EQ(1, xml.SetIntAttr(L"size", 5, 5, 1));
    VARIANT raw;
    EXPECT_EQ(0, xml.GetAttribute(L"size", &raw)) << "omitted default removes the old value";
    EXPECT_EQ(1, xml.SetIntAttr(L"size", 5, 5, 0));
    EXPECT_EQ(5, xml.GetIntAttr(L"size", 0));

    xml.Pop();
    EXPECT_EQ(1, xml.SetIntAttr(L"size", 5, 5, 1)) << "omitting needs no current element";
    EXPECT_EQ(0, xml.SetIntAttr(L"size", 6, 5, 1));
}

TEST_F(XMLPropsTest, SelectChildWithCreateNestsUntilPopped) {
    CXMLProps xml;
    ASSERT_EQ(1, xml.CreateDocument(nullptr, L"root"));
    // Create flag 0, so a missing child returns 0.
    EXPECT_EQ(0, xml.SelectChild(L"side", 0));
    EXPECT_EQ(1, xml.Depth()) << "a miss pushes nothing";
    ASSERT_EQ(1, xml.SelectChild(L"side", 1));
    // The search is among the current element's children, so the second call creates a side inside
    // the first and pushes it.
    ASSERT_EQ(1, xml.SelectChild(L"side", 1));
    EXPECT_EQ(3, xml.Depth());
    xml.Pop();
    xml.Pop();
    // Back at the root, the existing side is found rather than created, leaving two side elements
    // in all.
    ASSERT_EQ(1, xml.SelectChild(L"side", 1));
    xml.Pop();
    IXMLDOMNodeList* list = nullptr;
    BSTR query = SysAllocString(L"//side");
    // Document exposes the raw DOM; the node list it returns must be released.
    ASSERT_EQ(S_OK, xml.Document()->selectNodes(query, &list));
    SysFreeString(query);
    long count = 0;
    list->get_length(&count);
    list->Release();
    EXPECT_EQ(2, count) << "one under the root, one nested in it";
}

TEST_F(XMLPropsTest, SiblingWalkEndsOnTheLastChild) {
    CXMLProps xml;
    ASSERT_EQ(1, xml.CreateDocument(nullptr, L"root"));
    for (int i = 1; i <= 3; ++i) {
        xml.CreateChild(L"item", nullptr);
        xml.SetIntAttr(L"n", i, 0, 0);
        xml.Pop();
    }
    ASSERT_EQ(1, xml.SelectChild(L"item", 0));
    int seen = 1;
    while (xml.NextSibling()) ++seen;
    EXPECT_EQ(3, seen);
    EXPECT_EQ(2, xml.Depth());
    EXPECT_EQ(3, xml.GetIntAttr(L"n", 0)) << "the last child stays current";
}

TEST_F(XMLPropsTest, RemoveCurrentTakesTheNodeOutOfItsParent) {
    CXMLProps xml;
    ASSERT_EQ(1, xml.CreateDocument(nullptr, L"root"));
    xml.CreateChild(L"a", nullptr);
    xml.Pop();
    xml.CreateChild(L"b", nullptr);
    // Deletes b from its parent and pops it, leaving the root current.
    EXPECT_EQ(1, xml.RemoveCurrent());
    EXPECT_EQ(1, xml.Depth());
    EXPECT_EQ(0, xml.SelectChild(L"b", 0));
    EXPECT_EQ(1, xml.SelectChild(L"a", 0));
    xml.Pop();

    EXPECT_EQ(0, xml.RemoveCurrent()) << "the root is only popped";
    EXPECT_EQ(0, xml.Depth());
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(S_OK, xml.Document()->get_documentElement(&root));
    ASSERT_NE(nullptr, root);
    root->Release();
    // On an empty stack there is nothing to pop or remove.
    EXPECT_EQ(0, xml.RemoveCurrent());
}

TEST_F(XMLPropsTest, SaveToAnotherPathMovesTheHiddenMark) {
    const std::wstring kept = dir.File(L"kept.xml");
    const std::wstring other = dir.File(L"other.xml");
    CXMLProps xml;
    ASSERT_EQ(1, xml.CreateDocument(kept.c_str(), L"root"));
    ASSERT_EQ(1, xml.Save(nullptr));
    ASSERT_NE(0u, Attributes(kept) & FILE_ATTRIBUTE_HIDDEN);

    // Saving to another path marks that file hidden and clears the mark on the old one, which
    // stays on disk.
    ASSERT_EQ(1, xml.Save(other.c_str()));
    EXPECT_EQ(0u, Attributes(kept) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(0u, Attributes(other) & FILE_ATTRIBUTE_HIDDEN);

    CXMLProps reloaded;
    ASSERT_EQ(1, reloaded.Load(kept.c_str(), L"root"));
    reloaded.SetIntAttr(L"x", 1, 0, 0);
    // A reloaded document saves back to its hidden file, keeping the mark and adding the new
    // attribute.
    ASSERT_EQ(1, reloaded.Save(nullptr)) << "a loaded, hidden file is rewritten in place";
    EXPECT_NE(0u, Attributes(kept) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(std::string::npos, Contents(kept).find("x=\"1\""));
}

TEST_F(XMLPropsTest, LoadFailures) {
    const std::wstring damaged = dir.File(L"damaged.xml");
    const std::wstring wrongRoot = dir.File(L"wrong.xml");
    // The closing tag lacks its final bracket, so parsing fails.
    ASSERT_TRUE(qlntest::WriteFileBytes(damaged, "<qlnhost><toolbar></qlnhost"));
    ASSERT_TRUE(qlntest::WriteFileBytes(wrongRoot, "<other/>"));
    CXMLProps xml;
    EXPECT_EQ(0, xml.Load(dir.File(L"missing.xml").c_str(), L"qlnhost"));
    EXPECT_EQ(0, xml.Load(damaged.c_str(), L"qlnhost"));
    EXPECT_EQ(0, xml.Load(wrongRoot.c_str(), L"qlnhost"));
    // Each failed load leaves an empty stack and no path, so Save fails and getters return their
    // defaults.
    EXPECT_EQ(0, xml.Depth());
    EXPECT_EQ(0, xml.Save(nullptr)) << "nothing kept, nothing to write to";
    EXPECT_EQ(0, xml.GetIntAttr(L"x", 0));
    EXPECT_EQ(nullptr, xml.GetText());
}

TEST_F(XMLPropsTest, CreateDocumentAfterAFailedLoadStartsClean) {
    const std::wstring damaged = dir.File(L"damaged.xml");
    const std::string original = "<qlnhost><broken";
    ASSERT_TRUE(qlntest::WriteFileBytes(damaged, original));
    const std::wstring fresh = dir.File(L"fresh.xml");

    CXMLProps xml;
    ASSERT_EQ(0, xml.Load(damaged.c_str(), L"qlnhost"));
    ASSERT_EQ(1, xml.CreateDocument(fresh.c_str(), L"qlnhost"));
    xml.SetIntAttr(L"nextID", 2, 1, 1);
    ASSERT_EQ(1, xml.Save(nullptr));
    // The damaged file is untouched, so the failed load's path was not kept for the later Save.
    EXPECT_EQ(original, Contents(damaged));

    CXMLProps check;
    ASSERT_EQ(1, check.Load(fresh.c_str(), L"qlnhost"));
    EXPECT_EQ(2, check.GetIntAttr(L"nextID", 1));
}

// A list of the size the components manager keeps, saved once.
std::string SaveInstalledList(const std::wstring& path) {
    CXMLProps xml;
    // Returns an empty string on any failure, which callers check with empty() or the size assert.
    if (!xml.CreateDocument(path.c_str(), L"qlncomponents")) return std::string();
    for (int n = 0; n < 300; ++n) {
        xml.CreateChild(L"component", nullptr);
        // n keeps every id, name and folder distinct.
        xml.SetStringAttr(L"id", (L"{00001234-0000-4000-8000-" + std::to_wstring(100000000000LL + n) + L"}").c_str());
        xml.SetStringAttr(L"name", (L"Component number " + std::to_wstring(n)).c_str());
        xml.SetStringAttr(L"folder", (L"plugins\\component" + std::to_wstring(n)).c_str());
        xml.SetStringAttr(L"version", L"1.2.3.4");
        xml.Pop();
    }
    if (!xml.Save(nullptr)) return std::string();
    std::string bytes;
    qlntest::ReadFileBytes(path, &bytes);
    return bytes;
}

// The disk fills up part of the way through the new file: the save says so, the old file
// stays whole and hidden, and nothing is left beside it.
TEST_F(XMLPropsTest, AWriteThatFailsPartWayKeepsTheOldFile) {
    const std::wstring path = dir.File(L"installed.xml");
    const std::string before = SaveInstalledList(path);
    // Guards that the saved list is over 32 KB, so the failing writes below stop well inside a
    // large file.
    ASSERT_GT(before.size(), 32768u);

    CXMLProps xml;
    ASSERT_EQ(1, xml.Load(path.c_str(), L"qlncomponents"));
    xml.SetIntAttr(L"changed", 1, 0, 0);
    std::string after;
    // The bytes Save will write, so after.size() is exactly the room the new file needs.
    ASSERT_TRUE(SaveXmlToBytes(xml.Document(), &after));
    const qln::FileWriteFunction previous = qln::SetFileWriteFunction(qlntest::WriteToFillingDisk);
    // No room, one byte, 8192 bytes and one byte short all fail, and each leaves only the old
    // file, whole and hidden.
    for (size_t room : {size_t(0), size_t(1), size_t(8192), after.size() - 1}) {
        SCOPED_TRACE(room);
        qlntest::FillDiskAfter(room);
        EXPECT_EQ(0, xml.Save(nullptr));
        EXPECT_EQ(std::vector<std::wstring>{L"installed.xml"}, FileNames());
        EXPECT_TRUE(Contents(path) == before);
        EXPECT_NE(0u, Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
    }
    // Exactly the new file's size, so this save must succeed.
    qlntest::FillDiskAfter(after.size());
    EXPECT_EQ(1, xml.Save(nullptr)) << "the new file just fits";
    qln::SetFileWriteFunction(previous);
    EXPECT_EQ(std::vector<std::wstring>{L"installed.xml"}, FileNames());
    EXPECT_TRUE(Contents(path) == after);
    EXPECT_NE(0u, Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
}

// Another program holds the file open without letting it be replaced.
TEST_F(XMLPropsTest, AFileThatCannotBeReplacedIsKept) {
    const std::wstring path = dir.File(L"store.xml");
    const std::string before = SaveInstalledList(path);
    ASSERT_FALSE(before.empty());
    CXMLProps xml;
    ASSERT_EQ(1, xml.Load(path.c_str(), L"qlncomponents"));
    xml.SetIntAttr(L"changed", 1, 0, 0);
    {
        // Shares read access only, denying writes and deletion, so the file cannot be replaced
        // while held.
        qln::UniqueFile holder(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_EQ(0, xml.Save(nullptr));
    }
    EXPECT_EQ(std::vector<std::wstring>{L"store.xml"}, FileNames());
    EXPECT_TRUE(Contents(path) == before);
}

// Saves per writer thread.
constexpr int kSaves = 200;
struct Writer {
    const std::wstring* path;
    int id;
    int failures;
};

DWORD WINAPI SaveRepeatedly(void* parameter) {
    Writer* writer = static_cast<Writer*>(parameter);
    // COM is initialized per thread, and the CXMLProps in the inner block is destroyed before COM
    // is uninitialized.
    CoInitialize(nullptr);
    {
        CXMLProps xml;
        // Each writer loads once, tags the file with its id and then saves every round.
        xml.Load(writer->path->c_str(), L"qlncomponents");
        xml.SetIntAttr(L"writer", writer->id, 0, 0);
        for (int round = 1; round <= kSaves; ++round) {
            xml.SetIntAttr(L"round", round, 0, 0);
            // Each writer counts only its own failures, so no count is shared between threads.
            if (xml.Save(nullptr) != 1) ++writer->failures;
        }
    }
    CoUninitialize();
    return 0;
}

// Two writers of one file (the toolbar host and the components manager, say) each save
// many times: none fails for the other, and the file holds a whole save of one of them.
TEST_F(XMLPropsTest, TwoWritersOfOneFileNeverFailEachOther) {
    const std::wstring path = dir.File(L"installed.xml");
    ASSERT_FALSE(SaveInstalledList(path).empty());
    Writer writers[] = {{&path, 1, 0}, {&path, 2, 0}};
    qln::UniqueKernelHandle threads[2];
    HANDLE running[2];
    for (int i = 0; i < 2; ++i) {
        threads[i].reset(CreateThread(nullptr, 0, SaveRepeatedly, &writers[i], 0, nullptr));
        ASSERT_TRUE(threads[i]);
        running[i] = threads[i].get();
    }
    // Waits up to two minutes for both threads to finish.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, running, TRUE, 120000));
    EXPECT_EQ(0, writers[0].failures);
    EXPECT_EQ(0, writers[1].failures);

    CXMLProps xml;
    ASSERT_EQ(1, xml.Load(path.c_str(), L"qlncomponents"));
    // Both writers end on round kSaves, so the value holds whichever of them saved last.
    EXPECT_EQ(kSaves, xml.GetIntAttr(L"round", 0)) << "the last save of either writer";
    EXPECT_EQ(std::vector<std::wstring>{L"installed.xml"}, FileNames()) << "nothing left beside the file";
}

// Files from outside may carry a document type declaration; its internal subset can
// expand a few kilobytes into gigabytes and its entities can name other files.
TEST_F(XMLPropsTest, DocumentTypeDeclarationsAreRefused) {
    // 40 KB of text, referenced 2,000 times: 80 MB once expanded.
    std::string bomb = "<!DOCTYPE qlnhost [<!ENTITY a \"" + std::string(40000, 'a') + "\">]><qlnhost>";
    for (int i = 0; i < 2000; ++i) bomb += "&a;";
    bomb += "</qlnhost>";
    // Turns ASCII into UTF-16 with the matching byte order mark, padding each character with a
    // zero byte before or after it according to the byte order.
    const auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return bytes;
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"entity bomb", bomb, false},
        {"external entity", "<!DOCTYPE qlnhost [<!ENTITY x SYSTEM \"secret.txt\">]><qlnhost>&x;</qlnhost>", false},
        {"external DTD", declaration + "<!DOCTYPE qlnhost SYSTEM \"qlnhost.dtd\"><qlnhost/>", false},
        {"after comment and PI", declaration + "<!-- c --><?pi x?>\r\n<!DOCTYPE qlnhost><qlnhost/>", false},
        {"UTF-16 with DTD", utf16("<!DOCTYPE qlnhost><qlnhost/>", false), false},
        {"UTF-16BE with DTD", utf16("<!DOCTYPE qlnhost><qlnhost/>", true), false},
        {"unterminated comment", "<!-- <qlnhost/>", false},
        {"plain", declaration + "\r\n<!-- <!DOCTYPE x> --><?pi?><qlnhost a=\"1\"><![CDATA[<!DOCTYPE>]]></qlnhost>", true},
        {"UTF-8 mark", "\xEF\xBB\xBF<qlnhost a=\"1\"/>", true},
        {"UTF-16", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><qlnhost a=\"1\"/>", false), true},
        {"UTF-16BE", utf16("<qlnhost a=\"1\"/>", true), true},
    };
    const std::wstring path = dir.File(L"outside.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qlntest::WriteFileBytes(path, c.bytes));
        CXMLProps xml;
        // A refused file fails Load like a damaged one, with 0.
        EXPECT_EQ(c.loads ? 1 : 0, xml.Load(path.c_str(), L"qlnhost"));
        if (c.loads) {
            EXPECT_EQ(1, xml.GetIntAttr(L"a", 0));
        }
    }

    // Text parsed from memory follows the same rule.
    IXMLDOMDocument2* document = nullptr;
    // Text loaded from memory through LoadXmlText is held to the same refusal.
    ASSERT_EQ(S_OK, CreateXmlDocument(&document));
    EXPECT_FALSE(LoadXmlText(document, L"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"));
    // A byte order mark, then a space and a declaration, is still refused.
    EXPECT_FALSE(LoadXmlText(document, L"\xFEFF <!DOCTYPE r><r/>"));
    // A byte order mark followed by an XML declaration loads.
    EXPECT_TRUE(LoadXmlText(document, L"\xFEFF<?xml version=\"1.0\"?><r/>"));
    document->Release();
}

}  // namespace
