/*
 * Provides two windowless action elements that show the system's file dialog or folder browser
 * when run, and the text-type "ext" children that make up the file dialog's type filter. ReadXML
 * turns attributes into OPENFILENAME flags and stores the title, default extension and "saveto"
 * target. Run builds the filter from the "ext" children, lets handlers of "fsinitialdir" write a
 * starting folder, calls the dialog through SystemCalls, and passes the result to DeliverPath or
 * raises "fsselected". The folder chooser preselects its stored folder through a browse callback.
 */
#include "XUIChoosers.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

#include "XUIControlKit.h"
#include "XUIEngine.h"
#include "XUIXml.h"

namespace xui {

std::wstring QuoteSpaces(const wchar_t* path) {
    if (!path) return std::wstring();
    if (!wcschr(path, L' ')) return path;
    return L"\"" + std::wstring(path) + L"\"";
}

void DeliverPath(CXUIElement* chooser, const wchar_t* saveTo, const wchar_t* path) {
    // The target is looked up by id from the root element; a null saveTo or an unknown id falls
    // back to the "fsselected" event.
    CXUIElement* target = saveTo ? chooser->GetRoot()->FindById(saveTo) : nullptr;
    if (!target) {
        // The path travels as the event's result pointer, which takes a non-const pointer.
        chooser->FireEvent(L"fsselected", 0, const_cast<wchar_t*>(path));
        return;
    }
    target->SetText(path);
    target->FireEvent(L"changed", 0, nullptr);
}

}  // namespace xui

// ---- file chooser

int CXUISelectFile::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"selectfile", element);
}

int CXUISelectFile::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    static const wchar_t* const kTypes[] = {L"open", L"save"};
    // Index 1 of the keyword list is "save"; a missing or unknown type means the open dialog.
    m_save = xui::AttributeKeyword(node, L"type", kTypes, 2, 0) == 1;
    m_title = GetLocalizedText(node, L"title");
    m_saveTo = xui::AttributeText(node, L"saveto");
    m_defExt = xui::AttributeText(node, L"defExt");
    struct Flag {
        const wchar_t* attribute;
        bool defaultValue;
        DWORD flag;
    };
    static const Flag kFlags[] = {
        {L"allowMultiSelect", false, OFN_ALLOWMULTISELECT}, {L"dontAddRecent", true, OFN_DONTADDTORECENT},
        {L"enableSizing", true, OFN_ENABLESIZING},          {L"explorer", false, OFN_EXPLORER},
        {L"fileMustExist", false, OFN_FILEMUSTEXIST},       {L"forceHidden", false, OFN_FORCESHOWHIDDEN},
        {L"hideReadOnly", true, OFN_HIDEREADONLY},          {L"longNames", true, OFN_LONGNAMES},
        {L"noNetworkButton", false, OFN_NONETWORKBUTTON},   {L"noReadOnlyReturn", false, OFN_NOREADONLYRETURN},
        {L"noTestFileCreate", false, OFN_NOTESTFILECREATE}, {L"noValidate", false, OFN_NOVALIDATE},
        {L"overwriteprompt", true, OFN_OVERWRITEPROMPT},    {L"pathmustexist", true, OFN_PATHMUSTEXIST},
        {L"readonly", false, OFN_READONLY},                 {L"shareaware", false, OFN_SHAREAWARE},
        {L"showhelp", false, OFN_SHOWHELP},                 {L"createprompt", true, OFN_CREATEPROMPT},
    };
    // Cleared first so that reading a node again keeps no bits from the previous read.
    m_flags = 0;
    // Each table entry adds its flag when its attribute is true, or when the attribute is absent
    // and the entry's default is true.
    for (const Flag& flag : kFlags) {
        if (xui::AttributeBool(node, flag.attribute, flag.defaultValue)) m_flags |= flag.flag;
    }
    m_quoteSpaces = xui::AttributeBool(node, L"quoteSpaces", false);
    return 1;
}

// No window is created, so the element takes no room in the layout.
void CXUISelectFile::Create() {
    // No window, and the "ext" children need none either.
    m_minWidth = 0;
    m_minHeight = 0;
}

std::wstring CXUISelectFile::BuildFilter() {
    std::wstring filter;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIElement* found = nullptr;
        if (!m_children[i]->QueryTag(L"ext", &found)) continue;
        CXUIExt* ext = static_cast<CXUIExt*>(found);
        if (!ext->GetExtText() || !ext->GetExtension()) continue;
        // The embedded nulls stay in the string; e.g. text "Text files" with "*.txt" appends Text
        // files, 0, *.txt, 0.
        filter.append(ext->GetExtText()).push_back(L'\0');
        filter.append(ext->GetExtension()).push_back(L'\0');
    }
    // The extra null ends the list; the dialog needs two nulls in a row after the last pair.
    if (!filter.empty()) filter.push_back(L'\0');
    return filter;
}

void CXUISelectFile::Run(CXUIElement*) {
    const std::wstring filter = BuildFilter();
    // A handler may write the starting folder; the argument says how much room it has.
    std::vector<wchar_t> initialDir(kInitialDirCapacity, L'\0');
    // The first argument tells handlers the buffer size in characters; the buffer starts all zero
    // so an unhandled event leaves it empty.
    FireEvent(L"fsinitialdir", kInitialDirCapacity, initialDir.data());
    // Forces a terminator in case a handler filled the whole buffer.
    initialDir[kInitialDirCapacity - 1] = L'\0';
    std::vector<wchar_t> file(kFileCapacity, L'\0');

    // Zero-filling leaves every field not set below at its default, and the zeroed file buffer
    // means no name is proposed.
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_parent ? m_parent->GetWindow() : nullptr;
    dialog.hInstance = m_engine ? m_engine->GetModule() : nullptr;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = kFileCapacity;
    // An empty folder is passed as null so the dialog chooses its own start folder.
    dialog.lpstrInitialDir = initialDir[0] ? initialDir.data() : nullptr;
    dialog.lpstrTitle = m_title.get();
    dialog.Flags = m_flags;
    dialog.lpstrDefExt = m_defExt.get();
    // Save or open is chosen by the "type" attribute read in ReadXML.
    const BOOL chosen = m_save ? xui::SystemCalls().getSaveFileName(&dialog) : xui::SystemCalls().getOpenFileName(&dialog);
    // Cancelled or failed, the buffer holds nothing to use (a size when it was too small).
    if (!chosen) return;
    // Forces a terminator in case the dialog filled the whole buffer.
    file[kFileCapacity - 1] = L'\0';
    if (!file[0]) return;
    // Quoting only applies when the path goes to a "saveto" element; the event always carries the
    // buffer as the dialog filled it.
    const std::wstring path = m_quoteSpaces && m_saveTo ? xui::QuoteSpaces(file.data()) : std::wstring(file.data());
    if (m_saveTo) {
        xui::DeliverPath(this, m_saveTo.get(), path.c_str());
    } else {
        // Several chosen files stay as the dialog gave them: the folder, then the names.
        FireEvent(L"fsselected", 0, file.data());
    }
}

// ---- filter

CXUIExt::CXUIExt(CXUIElement* parent, CXUIEngine* engine, const wchar_t* text, const wchar_t* extension)
    : CXUIElement(parent, engine), m_text(xui::CopyText(text)), m_extension(xui::CopyText(extension)) {}

int CXUIExt::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"ext", element); }

int CXUIExt::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_text = GetLocalizedText(node, L"text");
    m_extension = xui::AttributeText(node, L"extension");
    return 1;
}

// ---- folder chooser

int CXUISelectFolder::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"selectfolder", element);
}

int CXUISelectFolder::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_title = GetLocalizedText(node, L"title");
    m_saveTo = xui::AttributeText(node, L"saveto");
    return 1;
}

void CXUISelectFolder::Create() {
    m_minWidth = 0;
    m_minHeight = 0;
}

void CXUISelectFolder::SetText(const wchar_t* text) { m_folder = xui::CopyText(text); }

const wchar_t* CXUISelectFolder::GetText() { return m_folder.get(); }

int CALLBACK CXUISelectFolder::BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    // TRUE marks data as a path string; the browser selects that folder once it has finished
    // starting.
    if (message == BFFM_INITIALIZED && data) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

void CXUISelectFolder::Run(CXUIElement*) {
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW browse = {};
    browse.hwndOwner = m_parent ? m_parent->GetWindow() : nullptr;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = m_title.get();
    // Only file-system folders can be confirmed; the edit box lets the user type a name.
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    if (m_folder) {
        browse.lpfn = BrowseCallback;
        browse.lParam = reinterpret_cast<LPARAM>(m_folder.get());
    }
    // A null item means the browser was cancelled or failed, and nothing is delivered.
    PIDLIST_ABSOLUTE item = xui::SystemCalls().browseForFolder(&browse);
    if (!item) return;
    wchar_t path[MAX_PATH] = {};
    // A chosen item that is no file-system folder has no path: it gives "".
    if (!SHGetPathFromIDListW(item, path)) path[0] = L'\0';
    path[MAX_PATH - 1] = L'\0';
    // The item list comes from the shell's task allocator, so it is released with CoTaskMemFree
    // once the path is copied out.
    CoTaskMemFree(item);
    // An empty path, or no saveto, goes out as "fsselected", so handlers can receive an empty
    // string; the buffer lives only during the call.
    if (path[0] && m_saveTo)
        xui::DeliverPath(this, m_saveTo.get(), path);
    else
        FireEvent(L"fsselected", 0, path);
}
