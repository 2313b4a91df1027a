// The context help of a dialog: the tips its description declares, and the small
// popup that shows one of them, rendered from HTML, next to the control it explains.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include <vector>

#include "HtmlRenderer.h"
#include "XUIText.h"

class CXUIEngine;

struct ContextHelpTip {
    xui::OwnedText control;
    xui::OwnedText text;
    xui::OwnedText img;
    xui::OwnedText tag;
    int imgWidth = 0;
    int imgHeight = 0;
};

// Size of a tip's popup from the laid-out text's extent; negative picture sizes count as 0.
SIZE ContextHelpSize(const RECT& extent, int imgWidth, int imgHeight);
// Top-left corner of a popup of that size: above the anchor, else below it, shifted
// into the work area.
POINT ContextHelpPosition(const RECT& anchor, const RECT& workArea, SIZE size);

class CXUIContextHelp : public CHTMLProgress {
public:
    explicit CXUIContextHelp(CXUIEngine* engine);
    CXUIContextHelp(const CXUIContextHelp&) = delete;
    CXUIContextHelp& operator=(const CXUIContextHelp&) = delete;
    // Closes an open popup: it must never outlive the object it reports to.
    ~CXUIContextHelp() override;

    void OnProgress(int) override {}
    void OnProgressRange(int, int) override {}
    void OnTitle(const wchar_t*) override {}
    void OnStatus(int) override {}

    // Appends the "tip" records of a "contexthelp" element.
    void LoadTips(IXMLDOMNode* node);
    // Shows the tip of the control (with that tag, or the untagged one) next to the
    // anchor window; null when no tip fits. An open popup is closed first.
    HWND ShowTip(const wchar_t* control, HWND anchor, const wchar_t* tag);
    void Close();
    void Paint(HDC dc);

    HWND GetPopup() const { return m_popup; }
    int GetTipCount() const { return static_cast<int>(m_tips.size()); }
    const HtmlRenderer& GetRenderer() const { return m_renderer; }
    const ContextHelpTip* GetShownTip() const { return m_shown >= 0 ? &m_tips[m_shown] : nullptr; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int FindTip(const wchar_t* control, const wchar_t* tag) const;

    CXUIEngine* m_engine;
    std::vector<ContextHelpTip> m_tips;
    int m_shown = -1;
    HWND m_popup = nullptr;
    bool m_closing = false;
    HtmlRenderer m_renderer;
};
