/*
 * Runs a modal dialog from a numbered template resource and routes its messages to virtual
 * handlers on the object. DoModal hands the object over as the creation parameter. DialogProc
 * stores it in the window's user data at WM_INITDIALOG and unhooks it at WM_NCDESTROY.
 * HandleMessage dispatches every message in between. Messages that arrive before WM_INITDIALOG get
 * the dialog manager's default handling.
 */
#include "simpledialog.h"

#include <stdio.h>

#include "Foreground.h"

INT_PTR CSimpleDialog::DoModal(HWND parent, HINSTANCE module) {
    char name[16];
    // A name of the form "#n" makes FindResourceA look the template up by its number.
    snprintf(name, sizeof name, "#%u", m_templateId);
    HRSRC resource = FindResourceA(module, name, (LPCSTR)RT_DIALOG);
    if (!resource) return 0;
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) return 0;
    auto dialogTemplate = (LPCDLGTEMPLATEA)LockResource(loaded);
    if (!dialogTemplate) return 0;
    m_module = module;
    const INT_PTR result = DialogBoxIndirectParamA(module, dialogTemplate, parent, DialogProc, (LPARAM)this);
    FreeResource(loaded);
    return result;
}

INT_PTR CALLBACK CSimpleDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto self = (CSimpleDialog*)GetWindowLongPtrA(window, GWLP_USERDATA);
    if (!self) {
        if (message != WM_INITDIALOG) return FALSE;
        self = (CSimpleDialog*)lParam;
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)self);
        self->m_hWnd = window;
        self->OnInitDialog();
        TakeForegroundBeforeShowing(window);
        return TRUE;
    }
    if (message == WM_NCDESTROY) {
        // The object may outlive its window; it must not reach a dead handle.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        return FALSE;
    }
    return self->HandleMessage(message, wParam, lParam);
}

INT_PTR CSimpleDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return FALSE;
        case WM_NOTIFY:
            return OnNotify(wParam, lParam);
        case WM_CONTEXTMENU:
            OnContextMenu((HWND)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam));
            return TRUE;
        case WM_COMMAND:
            // OK and Cancel close the dialog only when their handler returns non-zero; every other
            // command goes to OnCommand.
            if (LOWORD(wParam) == IDOK) {
                if (OnOK(IDOK)) EndDialog(m_hWnd, IDOK);
            } else if (LOWORD(wParam) == IDCANCEL) {
                if (OnCancel(IDCANCEL)) EndDialog(m_hWnd, IDCANCEL);
            } else {
                OnCommand(wParam);
            }
            return TRUE;
    }
    BOOL handled = FALSE;
    const LRESULT result = WindowProc(message, wParam, lParam, handled);
    // A message the override leaves unhandled returns FALSE, so the dialog manager's default
    // processing runs.
    return handled ? result : FALSE;
}

LRESULT CSimpleDialog::WindowProc(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The base handles nothing, so any message not dispatched above falls to the dialog manager.
    handled = FALSE;
    return 0;
}

LRESULT CSimpleDialog::OnNotify(WPARAM, LPARAM) { return 0; }
void CSimpleDialog::OnPaint() {}
void CSimpleDialog::OnCommand(WPARAM) {}
// Both default to letting the dialog close.
BOOL CSimpleDialog::OnCancel(UINT) { return TRUE; }
BOOL CSimpleDialog::OnOK(UINT) { return TRUE; }
void CSimpleDialog::OnInitDialog() {}
void CSimpleDialog::OnContextMenu(HWND, int, int) {}
