#include "XMLProps.h"
#include "XmlDocument.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "qlntest.h"

namespace {

class XMLPropsTest : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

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

    qlntest::TempDir dir{L"xmlprops"};
};

TEST_F(XMLPropsTest, CreatedDocumentRoundTripsThroughAFile) {
    const std::wstring path = dir.File(L"store.xml");
    {
        CXMLProps xml;
        ASSERT_EQ(1, xml.CreateDocument(path.c_str(), L"qlnhost"));
        EXPECT_EQ(1, xml.SetIntAttr(L"nextID", 7, 1, 1));
        ASSERT_EQ(1, xml.CreateChild(L"toolbar", nullptr));
        EXPECT_EQ(1, xml.SetIntAttr(L"left", -20, 0, 0));
        EXPECT_EQ(1, xml.SetUIntAttr(L"mask", 0xFFFFFFFFu));
        EXPECT_EQ(1, xml.SetStringAttr(L"name", L"Caf\u00e9 & <bar>"));
        EXPECT_EQ(1, xml.SetText(L"data", L"0A0B"));
        xml.Pop();
        ASSERT_EQ(1, xml.Save(nullptr));
    }
    EXPECT_NE(0u, Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(0, Contents(path).find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << Contents(path);

    CXMLProps xml;
    ASSERT_EQ(1, xml.Load(path.c_str(), L"qlnhost"));
    EXPECT_EQ(7, xml.GetIntAttr(L"nextID", 1));
    ASSERT_EQ(1, xml.SelectChild(L"toolbar", 0));
    EXPECT_EQ(-20, xml.GetIntAttr(L"left", 0));
    EXPECT_EQ(3u, xml.GetUIntAttr(L"left", 3)) << "a negative value does not convert to unsigned";
    EXPECT_EQ(0xFFFFFFFFu, xml.GetUIntAttr(L"mask", 0));
    EXPECT_EQ(L"Caf\u00e9 & <bar>", Owned(xml.GetStringAttr(L"name", nullptr)));
    ASSERT_EQ(1, xml.SelectChild(L"data", 0));
    EXPECT_EQ(L"0A0B", Owned(xml.GetText()));
    xml.Pop();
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
        EXPECT_EQ(row.expectUInt, xml.GetUIntAttr(row.name, row.def)) << row.name;
    }
    EXPECT_EQ(nullptr, xml.GetStringAttr(L"missing", nullptr));
    const wchar_t* fallback = L"fallback";
    wchar_t* copy = xml.GetStringAttr(L"missing", fallback);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(fallback, copy) << "the default comes back as a copy the caller frees";
    EXPECT_EQ(L"fallback", Owned(copy));

    VARIANT raw;
    EXPECT_EQ(0, xml.GetAttribute(L"missing", &raw));
    ASSERT_EQ(1, xml.GetAttribute(L"number", &raw));
    EXPECT_EQ(VT_BSTR, raw.vt);
    VariantClear(&raw);
}

TEST_F(XMLPropsTest, SetIntAttrOmitsTheDefaultOnlyWhenAsked) {
    CXMLProps xml;
    ASSERT_EQ(1, xml.CreateDocument(nullptr, L"root"));
    xml.SetIntAttr(L"size", 3, 0, 0);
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
    EXPECT_EQ(0, xml.SelectChild(L"side", 0));
    EXPECT_EQ(1, xml.Depth()) << "a miss pushes nothing";
    ASSERT_EQ(1, xml.SelectChild(L"side", 1));
    ASSERT_EQ(1, xml.SelectChild(L"side", 1));
    EXPECT_EQ(3, xml.Depth());
    xml.Pop();
    xml.Pop();
    ASSERT_EQ(1, xml.SelectChild(L"side", 1));
    xml.Pop();
    IXMLDOMNodeList* list = nullptr;
    BSTR query = SysAllocString(L"//side");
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
    EXPECT_EQ(0, xml.RemoveCurrent());
}

TEST_F(XMLPropsTest, SaveToAnotherPathMovesTheHiddenMark) {
    const std::wstring kept = dir.File(L"kept.xml");
    const std::wstring other = dir.File(L"other.xml");
    CXMLProps xml;
    ASSERT_EQ(1, xml.CreateDocument(kept.c_str(), L"root"));
    ASSERT_EQ(1, xml.Save(nullptr));
    ASSERT_NE(0u, Attributes(kept) & FILE_ATTRIBUTE_HIDDEN);

    ASSERT_EQ(1, xml.Save(other.c_str()));
    EXPECT_EQ(0u, Attributes(kept) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(0u, Attributes(other) & FILE_ATTRIBUTE_HIDDEN);

    CXMLProps reloaded;
    ASSERT_EQ(1, reloaded.Load(kept.c_str(), L"root"));
    reloaded.SetIntAttr(L"x", 1, 0, 0);
    ASSERT_EQ(1, reloaded.Save(nullptr)) << "a loaded, hidden file is rewritten in place";
    EXPECT_NE(0u, Attributes(kept) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(std::string::npos, Contents(kept).find("x=\"1\""));
}

TEST_F(XMLPropsTest, LoadFailures) {
    const std::wstring damaged = dir.File(L"damaged.xml");
    const std::wstring wrongRoot = dir.File(L"wrong.xml");
    ASSERT_TRUE(qlntest::WriteFileBytes(damaged, "<qlnhost><toolbar></qlnhost"));
    ASSERT_TRUE(qlntest::WriteFileBytes(wrongRoot, "<other/>"));
    CXMLProps xml;
    EXPECT_EQ(0, xml.Load(dir.File(L"missing.xml").c_str(), L"qlnhost"));
    EXPECT_EQ(0, xml.Load(damaged.c_str(), L"qlnhost"));
    EXPECT_EQ(0, xml.Load(wrongRoot.c_str(), L"qlnhost"));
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
    EXPECT_EQ(original, Contents(damaged));

    CXMLProps check;
    ASSERT_EQ(1, check.Load(fresh.c_str(), L"qlnhost"));
    EXPECT_EQ(2, check.GetIntAttr(L"nextID", 1));
}

TEST_F(XMLPropsTest, AFailedSaveKeepsTheOldFile) {
    const std::wstring path = dir.File(L"store.xml");
    {
        CXMLProps xml;
        ASSERT_EQ(1, xml.CreateDocument(path.c_str(), L"qlnhost"));
        xml.SetIntAttr(L"nextID", 1, 0, 0);
        ASSERT_EQ(1, xml.Save(nullptr));
    }
    const std::string before = Contents(path);
    // The write-beside file cannot be created while a folder holds its name.
    ASSERT_TRUE(CreateDirectoryW((path + L".new").c_str(), nullptr));

    CXMLProps xml;
    ASSERT_EQ(1, xml.Load(path.c_str(), L"qlnhost"));
    xml.SetIntAttr(L"nextID", 99, 0, 0);
    EXPECT_EQ(0, xml.Save(nullptr));
    EXPECT_EQ(before, Contents(path));
    EXPECT_NE(0u, Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
}

// Files from outside may carry a document type declaration; its internal subset can
// expand a few kilobytes into gigabytes and its entities can name other files.
TEST_F(XMLPropsTest, DocumentTypeDeclarationsAreRefused) {
    // 40 KB of text, referenced 2,000 times: 80 MB once expanded.
    std::string bomb = "<!DOCTYPE qlnhost [<!ENTITY a \"" + std::string(40000, 'a') + "\">]><qlnhost>";
    for (int i = 0; i < 2000; ++i) bomb += "&a;";
    bomb += "</qlnhost>";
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
        EXPECT_EQ(c.loads ? 1 : 0, xml.Load(path.c_str(), L"qlnhost"));
        if (c.loads) {
            EXPECT_EQ(1, xml.GetIntAttr(L"a", 0));
        }
    }

    // Text parsed from memory follows the same rule.
    IXMLDOMDocument2* document = nullptr;
    ASSERT_EQ(S_OK, CreateXmlDocument(&document));
    EXPECT_FALSE(LoadXmlText(document, L"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"));
    EXPECT_FALSE(LoadXmlText(document, L"\xFEFF <!DOCTYPE r><r/>"));
    EXPECT_TRUE(LoadXmlText(document, L"\xFEFF<?xml version=\"1.0\"?><r/>"));
    document->Release();
}

}  // namespace
