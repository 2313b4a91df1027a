// The page switcher of wizards and property dialogs: a list of pages drawn by the library
// on the left, a caption bar over the page area, and the pages ("tab") stacked in that
// area with only the current one shown. Every page change raises "tab-deactivate" on the
// page left, then "tab-init" (first time in a run) and "tab-activate" on the page entered.
#pragma once

#include <windows.h>

#include "XUIControlKit.h"
#include "XUIElement.h"

class CXUITab;

class CXUITabSwitcher : public CXUIElement {
public:
    static const xui::BoundClass kClass;         // the page list
    static const xui::BoundClass kCaptionClass;  // the caption bar
    static const UINT_PTR kHoverTimer = 100;

    CXUITabSwitcher(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Measure(SIZE* size) override;
    void Arrange(int x, int y, int cx, int cy) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnMnemonic(UINT key) override;
    int OnNotify(WPARAM wParam, NMHDR* header) override;
    HWND GetWindow() override;
    void SetValue(int value) override;
    int GetValue() override;
    // Makes the first page whose id equals the text (letter case counts) current.
    void SetText(const wchar_t* text) override;
    const wchar_t* GetText() override;
    // "next", "back" and "help".
    void DoCommand(const wchar_t* command) override;
    void ApplyVisibility() override;
    void ApplyEnabled() override;
    // The entries' rectangles in the list's client area.
    virtual void LayoutTabs();

    LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND GetListWindow() const { return m_window; }
    HWND GetCaptionWindow() const { return m_captionWindow; }
    HFONT GetCaptionFont() const { return m_captionFont; }
    int GetEntryHeight() const { return m_entryHeight; }
    CXUITab* GetCurrentTab();

    static COLORREF AdjustColor(COLORREF colour, int delta);
    // One band of a vertical gradient: rows [top, bottom) in one colour.
    struct GradientBand {
        int top, bottom;
        COLORREF colour;
    };
    // The bands filling rows [top, top + height) from topColour to bottomColour; writes at
    // most `capacity` and returns how many there are.
    static int GradientBands(int top, int height, COLORREF topColour, COLORREF bottomColour, GradientBand* bands,
                             int capacity);
    static void FillGradient(HDC dc, const RECT& rect, COLORREF topColour, COLORREF bottomColour);

private:
    enum ImageAlign { kImageLeft, kImageTop };
    // The page change of clicks, keys, commands and values: the current page is left first.
    // False when there is no such page or it is current already.
    bool ChangeTo(CXUITab* tab);
    // Only the first page described as selected is current; none is initialised yet.
    void ResetPages();
    void InvalidateEntry(CXUITab* tab);
    void InvalidateCaption();
    void InvalidateAll();
    CXUITab* TabAt(int x, int y);
    CXUITab* NextTab(CXUITab* from, bool forward);
    void PaintList(HWND window);
    void PaintCaption(HWND window);
    void DrawFocus(HDC dc);
    void PaintFrame(HWND window);
    void TrackHover(HWND window, int x, int y);
    void CheckHover(HWND window);
    void MakeCaptionFont();

    HWND m_captionWindow = nullptr;
    HFONT m_captionFont = nullptr;  // the run's, kept in the run resources
    bool m_creatingCaption = false;
    bool m_tracking = false;
    int m_imageAlign = kImageLeft;
    int m_imageSize = 16;
    int m_entryHeight = 0;
    int m_listGap = 0, m_captionGap = 0, m_captionHeight = 0;
    bool m_showSwitcher = true, m_showCaption = true;
};

class CXUITab : public CXUIElement {
public:
    CXUITab(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    // 1 once the page raised "tab-init" in this run: data exchange reads back only pages
    // that were shown.
    int IsInitialized() override;
    int GetValue() override;
    void DoCommand(const wchar_t* command) override;

    void Activate(bool active);
    SIZE MeasureEntry(HDC dc, int imageAlign, int imageSize);
    void DrawEntry(HDC dc, int imageAlign, int imageSize, const RECT& rect);

    const wchar_t* GetLabel() const { return m_label.get(); }
    const wchar_t* GetCaption() const { return m_caption.get(); }
    bool IsActive() const { return m_active; }
    bool IsHot() const { return m_hot; }
    RECT GetEntryRect() const { return m_entry; }

private:
    friend class CXUITabSwitcher;
    // How the page starts a run: selected as described, not yet initialised.
    void StartRun(bool active);

    xui::OwnedText m_label;
    xui::OwnedText m_caption;
    xui::OwnedText m_icon;
    xui::OwnedText m_helpTopic;
    bool m_setFocus = false;
    bool m_selected = false;  // as described
    bool m_initialized = false;
    int m_value = 0;
    RECT m_entry = {0, 0, 0, 0};
    bool m_active = false;
    bool m_hot = false;
};
