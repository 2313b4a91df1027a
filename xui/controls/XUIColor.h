// The colour button: a small square showing a colour (or none) that opens a palette
// popup below itself; the popup offers 270 fixed colours, a none box when allowed, and
// a box that opens the system colour dialog.
#pragma once

#include "XUIControlKit.h"
#include "XUIElement.h"

namespace xui {

// Where a point of the popup lands.
enum class PickerHit { kMoreColors, kNone, kGrid, kInsideElsewhere, kOutside };

// The popup's geometry and rules, apart from its window.
struct ColorPickerLayout {
    static constexpr int kWidth = 275;
    static constexpr int kHeight = 249;
    static constexpr int kColumns = 18;
    static constexpr int kRows = 15;
    static constexpr int kPitch = 15;

    // Top-left of the popup for a button at `owner` (screen) within the work area: below
    // the button, above it when the bottom is too close, right-aligned with it at the
    // right edge.
    static POINT Place(const RECT& owner, const RECT& work);
    static RECT MoreColorsBox(const RECT& client);
    // One rectangle for drawing and hit-testing the none box.
    static RECT NoneBox(const RECT& client);
    static RECT GridArea(const RECT& client);
    static PickerHit HitTest(const RECT& client, POINT point, bool allowNone);
    // The swatch under a point of the grid area; false outside the 18 x 15 swatches.
    static bool CellAt(const RECT& client, POINT point, int* column, int* row);
    static RECT SwatchRect(int column, int row);
};

}  // namespace xui

class CXUIColorPicker {
public:
    static constexpr UINT kChosen = WM_USER + 1;      // wParam: the colour, or -1 for none
    static constexpr UINT kMoreColors = WM_USER + 2;  // open the system colour dialog

    CXUIColorPicker();
    virtual ~CXUIColorPicker();
    CXUIColorPicker(const CXUIColorPicker&) = delete;
    CXUIColorPicker& operator=(const CXUIColorPicker&) = delete;

    // Opens the popup under the owner button, closing one that is open.
    void Show(HWND owner, COLORREF colour, HINSTANCE module);
    // Destroys the popup without a choice; nothing when none is open.
    void Close();

    COLORREF PaletteAt(int column, int row) const { return m_palette[row * xui::ColorPickerLayout::kColumns + column]; }
    HWND GetPopup() const { return m_popup; }
    COLORREF GetCurrent() const { return m_current; }
    void SetAllowNone(bool allow) { m_allowNone = allow; }

    static const wchar_t kClassName[];
    static const wchar_t kProperty[];

private:
    static LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND window);
    void Select(int column, int row);
    // Closes the popup, then tells the owner (the owner may end the dialog).
    void Finish(UINT message, WPARAM wParam, bool post);

    COLORREF m_palette[270];
    HWND m_popup = nullptr;
    COLORREF m_current = static_cast<COLORREF>(-1);
    HWND m_owner = nullptr;
    int m_selectedColumn = -1, m_selectedRow = -1;
    bool m_allowNone = true;
    bool m_closing = false;
};

// "color": the colour button; its value is the colour, -1 for none.
class CXUIColor : public CXUIElement {
public:
    static const xui::BoundClass kClass;

    CXUIColor(CXUIElement* parent, CXUIEngine* engine);
    ~CXUIColor() override;
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    void SetValue(int value) override;
    int GetValue() override;

    LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    CXUIColorPicker& Picker() { return *m_picker; }

private:
    void Paint(HWND window);
    void ChooseOther(HWND window);

    COLORREF m_colour = static_cast<COLORREF>(-1);
    CXUIColorPicker* m_picker;
    bool m_enableNone = false;
    // The system dialog's custom colours, kept while the element lives.
    COLORREF m_custom[16] = {};
};
