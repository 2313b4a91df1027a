// Thin wrappers of two common controls: the progress bar the programs drive while
// downloading and installing, and the date picker that raises "changed".
#pragma once

#include "XUIElement.h"

// "progress": the range and position are kept by the element, so values set before
// the window exists (or between runs) are what it shows when created.
class CXUIProgress : public CXUIElement {
public:
    CXUIProgress(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;

    void SetRange(int low, int high);
    void SetPos(int position);
    int GetLow() const { return m_low; }
    int GetHigh() const { return m_high; }
    int GetPos() const { return m_position; }

private:
    bool m_marquee = false, m_smooth = false, m_smoothReverse = false, m_vertical = false;
    int m_low = 0, m_high = 100, m_position = 0;
};

// "datepicker": the host reads and sets the date with the date-time picker messages.
class CXUIDatePicker : public CXUIElement {
public:
    CXUIDatePicker(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnNotify(WPARAM wParam, NMHDR* header) override;
    HWND GetWindow() override;

private:
    int m_format = 0;  // short date, long date, time
    bool m_showNone = false, m_useSpin = false;
};
