// A minimal modal dialog over a dialog template resource, with narrow text.
#pragma once

#include <windows.h>

class CSimpleDialog {
public:
    explicit CSimpleDialog(UINT templateId) : m_templateId(templateId) {}
    virtual ~CSimpleDialog() = default;
    CSimpleDialog(const CSimpleDialog&) = delete;
    CSimpleDialog& operator=(const CSimpleDialog&) = delete;

    // Runs the dialog "#<template id>" of the module; its result, 0 when the template is
    // missing or cannot be loaded.
    INT_PTR DoModal(HWND parent, HINSTANCE module);

    HWND GetHwnd() const { return m_hWnd; }
    HINSTANCE GetModule() const { return m_module; }

    // The overridable operations, in this order.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    virtual void OnPaint();
    virtual void OnCommand(WPARAM wParam);
    virtual BOOL OnCancel(UINT commandId);  // non-zero: the dialog may close
    virtual BOOL OnOK(UINT commandId);
    virtual void OnInitDialog();
    virtual void OnContextMenu(HWND window, int x, int y);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_templateId;
    HINSTANCE m_module = nullptr;
    HWND m_hWnd = nullptr;
};
