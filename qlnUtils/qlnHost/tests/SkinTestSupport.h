// The sample skin and scratch skin folders for the skin tests.
#pragma once

#include <windows.h>

#include <string>

#include "HostTestPaths.h"
#include "qlntest.h"

namespace skintest {

// The checked-in sample skin, with a trailing backslash.
inline std::wstring SampleSkinFolder() { return BuildPath(QLN_SAMPLE_SKIN_DIR) + L"\\"; }

// Copies the sample skin's files into `folder` (created when missing).
inline bool CopySampleSkin(const std::wstring& folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const wchar_t* name : {L"qlnhost.xml", L"qlnhost-skin.ini", L"frame.png", L"grip.png", L"shadow.png"}) {
        if (!CopyFileW((SampleSkinFolder() + name).c_str(), (folder + L"\\" + name).c_str(), FALSE)) return false;
    }
    return true;
}

// A folder holding one definition file (plus whatever the test adds), removed afterwards.
class SkinFolder {
public:
    explicit SkinFolder(const std::string& definition = std::string()) {
        if (!definition.empty()) Write(L"qlnhost.xml", definition);
    }
    bool Write(const std::wstring& name, const std::string& bytes) const {
        return qlntest::WriteFileBytes(m_dir.File(name), bytes);
    }
    // What the skin loader is given: a file in the folder.
    std::wstring EntryPath() const { return m_dir.File(L"qlnhost-skin.ini"); }
    const std::wstring& Path() const { return m_dir.Path(); }

private:
    qlntest::TempDir m_dir{L"skintest"};
};

// A definition whose "top/floating/unlocked" node holds the given children and attributes.
inline std::string TopNode(const std::string& children, const std::string& attributes = std::string()) {
    return "<qlnhostskin><top><floating><unlocked " + attributes + ">" + children +
           "</unlocked></floating></top></qlnhostskin>";
}

}  // namespace skintest

#include <cairo.h>

#include "PaintContext.h"

namespace skintest {

// A pixel of the buffer as 0xAARRGGBB, premultiplied as stored.
inline DWORD PixelAt(qlnhost::PaintContext& context, int x, int y) {
    if (context.Cairo()) cairo_surface_flush(cairo_get_target(context.Cairo()));
    const qlnhost::PaintBuffer& buffer = context.Buffer();
    return *reinterpret_cast<const DWORD*>(buffer.Bits() + size_t(y) * buffer.Stride() + size_t(x) * 4);
}

}  // namespace skintest
