// One state node of a skin definition file "qlnhost.xml": how a toolbar's background
// (or its shadow) is drawn for one side, full-row or floating, locked or unlocked.
// Skins come from third-party packages: every value read here is hostile.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include <memory>
#include <string>
#include <vector>

#include <wrl/client.h>

#include "NineSliceImage.h"
#include "SkinColors.h"

namespace qlnhost {

class PaintContext;

constexpr wchar_t kSkinDefinitionName[] = L"qlnhost.xml";

enum SkinKind { kSkinBackground = 0, kSkinShadow = 1, kSkinMarker = 2 };

// Metrics a skin may give are kept within this, so sums of a few never overflow.
constexpr int kMaxSkinMetric = 0x7FFF;

// A real definition is a few kilobytes; a larger one is refused before it is parsed.
constexpr DWORD kMaxSkinDefinitionBytes = 256 * 1024;
// A real state has a few items of a few patterns each; every one is drawn on each paint.
constexpr size_t kMaxSkinItems = 64;
constexpr size_t kMaxItemPatterns = 16;

// A value read from an optional integer attribute.
struct OptionalInt {
    bool set = false;
    int value = 0;
};

class skin_item {
public:
    virtual ~skin_item() = default;
    // skinFolder ends in a backslash.
    virtual void read(IXMLDOMNode* node, const std::wstring& skinFolder);
    virtual void draw(PaintContext& context, const RECT& rect, const RECT* clip) = 0;
    // The item's rectangle within the given one, by its left/top/right/bottom and
    // width/height attributes (kept within the range of an int).
    virtual void place(const RECT& source, RECT* result) const;

protected:
    OptionalInt m_left, m_top, m_right, m_bottom, m_height, m_width;
};

class colored_skin_item : public skin_item {
public:
    void read(IXMLDOMNode* node, const std::wstring& skinFolder) override;
    void draw(PaintContext& context, const RECT& rect, const RECT* clip) override;
    virtual void fill_path(PaintContext& context, const RECT& rect) = 0;
    virtual void stroke_path(PaintContext& context, const RECT& rect) = 0;

    const std::vector<std::unique_ptr<color_pattern>>& fills() const { return m_fills; }
    const std::vector<std::unique_ptr<color_pattern>>& strokes() const { return m_strokes; }
    int line_width() const { return m_lineWidth; }

protected:
    std::vector<std::unique_ptr<color_pattern>> m_fills;
    std::vector<std::unique_ptr<color_pattern>> m_strokes;
    int m_lineWidth = 0;
};

class rectangle : public colored_skin_item {
public:
    void read(IXMLDOMNode* node, const std::wstring& skinFolder) override;
    void fill_path(PaintContext& context, const RECT& rect) override;
    void stroke_path(PaintContext& context, const RECT& rect) override { fill_path(context, rect); }

    int radius_top_left() const { return m_topLeft; }
    int radius_top_right() const { return m_topRight; }
    int radius_bottom_left() const { return m_bottomLeft; }
    int radius_bottom_right() const { return m_bottomRight; }

private:
    int m_topLeft = 0, m_topRight = 0, m_bottomLeft = 0, m_bottomRight = 0;
};

class image_skin_item : public skin_item {
public:
    void read(IXMLDOMNode* node, const std::wstring& skinFolder) override;
    void draw(PaintContext& context, const RECT& rect, const RECT* clip) override;

    const NineSliceImage& image() const { return m_image; }

private:
    NineSliceImage m_image;
};

// The margins and borders a toolbar lays itself out by.
struct SkinMetrics {
    int sideBorder;
    int contentLeft;
    int contentRight;
    int contentTop;
    int contentBottom;
    int border;
};

// A skin's definition file, parsed once for every state taken from it.
class SkinDefinition {
public:
    // `path` is any file in the skin folder (the folder is what precedes its last
    // backslash). False when the definition is missing, larger than
    // kMaxSkinDefinitionBytes or no XML.
    bool Open(const wchar_t* path);
    IXMLDOMDocument2* Document() const { return m_document.Get(); }
    // Ends in a backslash.
    const std::wstring& Folder() const { return m_folder; }

private:
    Microsoft::WRL::ComPtr<IXMLDOMDocument2> m_document;
    std::wstring m_folder;
};

class HostSkin {
public:
    HostSkin() = default;
    ~HostSkin() { Clear(); }
    HostSkin(const HostSkin&) = delete;
    HostSkin& operator=(const HostSkin&) = delete;

    // `path` is any file in the skin folder (the folder is what precedes its last
    // backslash). False when the definition cannot be read, has no node for the state
    // or the node has no item; the skin is then empty.
    bool Load(const wchar_t* path, UINT side, bool fullRow, bool locked, SkinKind kind);
    bool Load(const SkinDefinition& definition, UINT side, bool fullRow, bool locked, SkinKind kind);
    void Clear();
    // Each item in order, within one cairo save and restore.
    void Draw(PaintContext& context, const RECT& rect, const RECT* clip) const;
    // Clips the context to the background-clip shape, when the skin has one.
    void ApplyClip(PaintContext& context, const RECT& rect) const;
    SkinMetrics GetMetrics() const;

    const std::vector<std::unique_ptr<skin_item>>& Items() const { return m_items; }
    const rectangle* BackgroundClip() const { return m_clip.get(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The node the skin was loaded from (empty before a load).
    const std::wstring& NodePath() const { return m_nodePath; }

private:
    std::vector<std::unique_ptr<skin_item>> m_items;
    int m_contentLeft = 0, m_contentRight = 0, m_contentTop = 0, m_contentBottom = 0;
    int m_border = 0, m_sideBorder = 0;
    std::unique_ptr<rectangle> m_clip;
    int m_width = 0, m_height = 0;
    std::wstring m_nodePath;
};

// True when every size the skin gives fits the monitor: the content margins of each axis
// together, the width and height along their axes, and the border and side border, which
// are edge depths across either axis, within the shorter side. A skin that does not fit
// would make a toolbar larger than the screen.
bool SkinFitsMonitor(const HostSkin& skin, const RECT& monitor);

// The definition node's path for a state, or null when the table has none.
const wchar_t* SkinNodePath(UINT side, bool fullRow, bool locked, SkinKind kind);

// True for a relative path that stays inside its folder: no drive, no root, no UNC or
// device prefix, no ".." (nor any other all-dots name), no stream, no device name.
bool IsContainedRelativePath(const wchar_t* path);

}  // namespace qlnhost
