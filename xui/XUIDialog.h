// An XUI dialog: the root element of a description, run as a Win32 dialog from an
// in-memory template whose controls are the element tree's own windows.
#pragma once

#include "XUIContextHelp.h"
#include "XUIDataBinding.h"
#include "XUIElement.h"

class CXUIDialog : public CXUIElement {
public:
    // url: "res:<name>" of an "XUILIB" resource of the engine's module, or a path.
    CXUIDialog(const wchar_t* url, CXUIEngine* engine, CXUIElement* parent);
    ~CXUIDialog() override;

    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    int AllocControlId() override;

    // The 13 operations below follow the element's 28 in this order.
    virtual int OnInitDialog();
    virtual int CanClose(int code);
    virtual void OnUnhandledNotify(CXUIElement* element, WPARAM wParam, NMHDR* header);
    virtual int OnUnhandledCommand(CXUIElement* element, UINT code, UINT id, HWND control);
    // First look at every message; non-zero makes the dialog procedure return *result.
    virtual int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result);
    virtual CXUIElement* GetDefaultButton();
    virtual int LoadWidth(int width);
    virtual int LoadHeight(int height);
    virtual void SaveSize(int width, int height);
    virtual void ShowContextHelp(const wchar_t* elementId, const wchar_t* tag);
    virtual void ExchangeData(CXUIElement* searchRoot, int save);
    virtual void BindControls();
    virtual LONG_PTR OnMessage(UINT message, CXUIElement* element, WPARAM wParam, LPARAM lParam);

    // Runs the dialog modally; the code given to EndDialog, 0 when the description
    // does not load or the template cannot be made.
    INT_PTR DoModal(HWND parent);
    // Creates the dialog modeless; null on the same failures. The program's message
    // loop passes messages through IsDialogMessageW for keyboard handling.
    HWND CreateModeless(HWND parent);
    // Ends a modal run with the code, or destroys a modeless dialog keeping the code.
    void EndWith(INT_PTR code);
    // The code a modeless dialog ended with (0 until it ends).
    INT_PTR GetModelessResult() const { return m_modelessResult; }

    // Builds the in-memory template once, width and height in dialog units.
    bool BuildTemplate(int width, int height);
    static void GetWorkArea(RECT* area, HWND window);

    void DataToControl(const DataBinding* binding, CXUIElement* searchRoot);
    void ControlToData(const DataBinding* binding);

    // The element's text, or defaultText when there is no element or it has no text.
    static const wchar_t* TextOr(CXUIElement* element, const wchar_t* defaultText);

    const wchar_t* GetCaption() const { return m_caption.get(); }
    CXUIContextHelp& GetContextHelp() { return m_help; }
    DWORD GetStyle() const { return m_style; }

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    enum Border { kBorderNone = 0, kBorderThin = 1, kBorderResizing = 2, kBorderDialogFrame = 3 };

    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool PrepareRun();
    // The element whose control has this id among the dialog's own child windows (a
    // measure request may come while the control is being made, before its window is
    // known); null when none.
    CXUIElement* FindOwnControl(int controlId);
    // The tip of an element next to its window; null when it has none.
    HWND ShowTip(const wchar_t* control, HWND anchor, const wchar_t* tag);

    HGLOBAL m_template = nullptr;
    xui::OwnedText m_caption;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    xui::OwnedText m_url;
    bool m_centerScreen = false;
    int m_nextControlId = 100;
    bool m_contextHelp = false;
    bool m_clipChildren = false;
    bool m_clipSiblings = false;
    int m_border = kBorderDialogFrame;
    bool m_minimizeBox = false;
    bool m_maximizeBox = false;
    bool m_sysMenu = true;
    bool m_titleBar = true;
    CXUIContextHelp m_help;
    CXUIElement* m_defaultButton = nullptr;
    int m_minTrackWidth = 0;
    int m_minTrackHeight = 0;

private:
    bool m_descriptionRead = false;
    bool m_modeless = false;
    INT_PTR m_modelessResult = 0;
};
