/*
 * Creates and sets up the platform's DOM document, checks XML bytes or text before the parser sees
 * them, and moves documents between files, memory and the parser. Loading a file goes
 * ReadWholeFile, then XmlPrologIsPlain, then LoadFromBytes, which wraps the bytes in a memory
 * stream for the document's load; LoadXmlText runs the same check and then calls loadXML. The
 * check runs a UnitReader, which reads one- or two-byte code units in either byte order, over what
 * comes before the root element, and stops at the first thing that is not a declaration,
 * processing instruction, comment or white space. SaveXmlToBytes goes the other way: it saves into
 * a growable memory stream and copies out the stream's length.
 */
#include "XmlDocument.h"

#include <objidl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include <wrl/client.h>

#include "WholeFile.h"

namespace {

// The DOM document class the programs have always created.
const CLSID kDomDocumentClass = {0x2933BF91, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Wraps the name in a BSTR for setProperty; when that allocation fails it returns E_OUTOFMEMORY
// without calling the document.
HRESULT SetProperty(IXMLDOMDocument2* document, const wchar_t* name, const VARIANT& value) {
    CBstr property(name);
    if (!property.Valid()) return E_OUTOFMEMORY;
    return document->setProperty(property.Get(), value);
}

// Reads code units of the text one after another, whatever their width and byte order.
class UnitReader {
public:
    // Positions are counted in bytes and each unit is m_width bytes (1 or 2); the reader never
    // looks at or past m_size, so a cut-off last unit reads as the end.
    UnitReader(const unsigned char* bytes, size_t size, int width, bool bigEndian)
        : m_bytes(bytes), m_size(size), m_width(width), m_bigEndian(bigEndian) {}

    // The unit `ahead` units after the current one, or -1 past the end.
    long Peek(size_t ahead = 0) const {
        // Example: width 2, position 4 and ahead 3 give byte 10; with size 11 that unit would need
        // bytes 10 and 11, so Peek returns -1.
        const size_t at = m_position + ahead * m_width;
        if (at + m_width > m_size) return -1;
        if (m_width == 1) return m_bytes[at];
        // Big-endian text puts the high byte first and other text the low byte first; the result
        // is never negative, so -1 can only mean the end.
        return m_bigEndian ? (m_bytes[at] << 8) | m_bytes[at + 1] : m_bytes[at] | (m_bytes[at + 1] << 8);
    }
    // Compares unit by unit against ASCII, so one pattern serves every width; a unit past the end
    // is -1 and never matches.
    bool StartsWith(const char* ascii) const {
        for (size_t i = 0; ascii[i]; ++i) {
            if (Peek(i) != static_cast<unsigned char>(ascii[i])) return false;
        }
        return true;
    }
    void Skip(size_t units) { m_position += units * m_width; }
    // Moves past the next `end`; false when the text ends first.
    bool SkipPast(const char* end) {
        const size_t length = strlen(end);
        while (Peek() >= 0) {
            if (StartsWith(end)) {
                Skip(length);
                return true;
            }
            Skip(1);
        }
        // An unterminated declaration or comment ends here, with the reader at the end of the
        // text.
        return false;
    }

private:
    const unsigned char* m_bytes;
    size_t m_size;
    size_t m_position = 0;
    int m_width;
    bool m_bigEndian;
};

// The four white-space characters XML allows between markup.
bool IsXmlSpace(long unit) { return unit == 0x20 || unit == 0x09 || unit == 0x0D || unit == 0x0A; }

// A name starts with a letter, "_", ":" or any character beyond ASCII.
bool StartsName(long unit) {
    // Any unit from 0x80 up passes, and in one-byte reading that includes UTF-8 lead bytes, so
    // non-ASCII names are accepted without being decoded.
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') || unit == '_' || unit == ':' || unit >= 0x80;
}

// The reader is taken by value, so the caller's copy does not move. The result is true only on
// reaching '<' followed by a name start; for example '<?xml version="1.0"?> <!-- c --> <root>'
// passes after two skips, while '<!DOCTYPE root>' fails because '!' starts no name.
bool PrologIsPlain(UnitReader reader) {
    // A byte order mark read as one unit is skipped here. A one-byte unit is at most 0xFF and can
    // never equal it, so the caller strips the UTF-8 mark instead.
    if (reader.Peek() == 0xFEFF) reader.Skip(1);
    for (;;) {
        while (IsXmlSpace(reader.Peek())) reader.Skip(1);
        if (reader.StartsWith("<?")) {
            // The XML declaration and any processing instruction are skipped whole; one with no
            // closing "?>" fails the check.
            if (!reader.SkipPast("?>")) return false;
        } else if (reader.StartsWith("<!--")) {
            if (!reader.SkipPast("-->")) return false;
        } else {
            // "<!DOCTYPE" (or any other declaration) is refused; so is anything that
            // is not the start of an element, as the parser might read it otherwise.
            return reader.Peek() == '<' && StartsName(reader.Peek(1));
        }
    }
}

// Copies the bytes into a movable global block, gives the block to a stream that frees it on its
// last release, and lets the document load from that stream.
bool LoadFromBytes(IXMLDOMDocument* document, const std::string& bytes) {
    // At least one byte is asked for, so an empty file still gets a block; the stream's size is
    // set to the real length further down.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    if (!memory) return false;
    void* data = GlobalLock(memory);
    if (!data) {
        GlobalFree(memory);
        return false;
    }
    memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // Until the stream exists the block is owned here and freed on failure; once the stream
    // exists, its release frees the block.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
        GlobalFree(memory);
        return false;
    }
    ULARGE_INTEGER size;
    size.QuadPart = bytes.size();
    // The block can be larger than the data, so the stream is cut to the data's exact length
    // before loading.
    stream->SetSize(size);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = stream;  // borrowed: released below
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = document->load(source, &loaded);
    stream->Release();
    // Both must hold: any success code other than S_OK, or a false flag, counts as not loaded.
    return hr == S_OK && loaded == VARIANT_TRUE;
}

}  // namespace

// *document is set to null first, so the caller holds null on every failure.
HRESULT CreateXmlDocument(IXMLDOMDocument2** document) {
    if (!document) return E_POINTER;
    *document = nullptr;
    IXMLDOMDocument2* created = nullptr;
    // Created in process from the class identifier above, asking for IXMLDOMDocument2 so that
    // setProperty is available.
    HRESULT hr = CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IXMLDOMDocument2),
                                  reinterpret_cast<void**>(&created));
    if (FAILED(hr)) return hr;
    if (!created) return E_NOINTERFACE;
    // The results of these three setters are not checked.
    created->put_async(VARIANT_FALSE);
    created->put_validateOnParse(VARIANT_FALSE);
    created->put_resolveExternals(VARIANT_FALSE);
    VARIANT prohibit;
    VariantInit(&prohibit);
    prohibit.vt = VT_BOOL;
    prohibit.boolVal = VARIANT_TRUE;
    // Older parsers do not know the property; the loaders below refuse DTDs themselves.
    SetProperty(created, L"ProhibitDTD", prohibit);
    CBstr language(L"XPath");
    if (!language.Valid()) {
        created->Release();
        return E_OUTOFMEMORY;
    }
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = language.Get();  // borrowed: not cleared
    // Unlike ProhibitDTD, a failure here releases the document and is returned: without XPath,
    // selections would be read in the older parser's own pattern language.
    hr = SetProperty(created, L"SelectionLanguage", value);
    if (FAILED(hr)) {
        created->Release();
        return hr;
    }
    *document = created;
    return S_OK;
}

// Picks the unit width and byte order from the first bytes, in this order: a UTF-16 byte order
// mark, then UTF-16 without a mark when a '<' sits next to a zero byte, then the UTF-8 mark, which
// is stripped. Anything else is read one byte at a time. For example, 3C 00 3F 00 is read low byte
// first as '<', '?'. Null or empty data is refused.
bool XmlPrologIsPlain(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size == 0) return false;
    // The UTF-16 mark stays in the data: FF FE read low byte first is the unit 0xFEFF, which
    // PrologIsPlain skips.
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return PrologIsPlain(UnitReader(bytes, size, 2, false));
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return PrologIsPlain(UnitReader(bytes, size, 2, true));
    if (size >= 2 && bytes[0] == '<' && bytes[1] == 0) return PrologIsPlain(UnitReader(bytes, size, 2, false));
    if (size >= 2 && bytes[0] == 0 && bytes[1] == '<') return PrologIsPlain(UnitReader(bytes, size, 2, true));
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return PrologIsPlain(UnitReader(bytes + 3, size - 3, 1, false));
    return PrologIsPlain(UnitReader(bytes, size, 1, false));
}

bool XmlTextPrologIsPlain(const wchar_t* text, size_t length) {
    if (!text) return false;
    // The text is read as two-byte units, low byte first, and its byte size is the length in
    // characters times sizeof(wchar_t).
    return PrologIsPlain(UnitReader(reinterpret_cast<const unsigned char*>(text), length * sizeof(wchar_t), 2, false));
}

// The limit is the smaller of maxBytes and kMaxXmlFileBytes, so no caller can raise it; a file
// that cannot be read, or that fails the prolog check, never reaches the parser.
bool LoadXmlFile(IXMLDOMDocument* document, const wchar_t* path, DWORD maxBytes) {
    if (!document || !path) return false;
    std::string bytes;
    if (!qln::ReadWholeFile(path, std::min(maxBytes, kMaxXmlFileBytes), &bytes) ||
        !XmlPrologIsPlain(bytes.data(), bytes.size()))
        return false;
    return LoadFromBytes(document, bytes);
}

bool LoadXmlText(IXMLDOMDocument* document, const wchar_t* text) {
    // The check is bounded by wcslen, so the text must end with a null.
    if (!document || !text || !XmlTextPrologIsPlain(text, wcslen(text))) return false;
    // loadXML takes a BSTR, so the text is copied into one; running out of memory counts as not
    // loaded.
    CBstr xml(text);
    if (!xml.Valid()) return false;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    return document->loadXML(xml.Get(), &loaded) == S_OK && loaded == VARIANT_TRUE;
}

// Saves into a stream over a new global block that the stream owns; the ComPtr releases the stream
// on every return.
bool SaveXmlToBytes(IXMLDOMDocument* document, std::string* bytes) {
    if (!document || !bytes) return false;
    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf())) || !stream) return false;
    VARIANT target;
    VariantInit(&target);
    target.vt = VT_UNKNOWN;
    target.punkVal = stream.Get();  // borrowed: the ComPtr keeps the reference
    if (document->save(target) != S_OK) return false;
    // The stream's own size, not the memory block's (which may be rounded up).
    STATSTG stat = {};
    HGLOBAL memory = nullptr;
    // A stream of 4 GB or more is refused, because only the low 32 bits of its size are used for
    // the copy.
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.HighPart != 0 ||
        FAILED(GetHGlobalFromStream(stream.Get(), &memory)))
        return false;
    const void* data = GlobalLock(memory);
    // A failed lock is refused only when there are bytes to copy.
    if (!data && stat.cbSize.LowPart) return false;
    bytes->assign(static_cast<const char*>(data), stat.cbSize.LowPart);
    GlobalUnlock(memory);
    return true;
}
