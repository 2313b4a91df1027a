// The in-memory extended dialog template of an XUI dialog: header, caption and
// font, no items (every control is an element's own window).
#pragma once

#include <windows.h>
#include <cstddef>

struct DialogTemplateFields {
    DWORD style;
    DWORD exStyle;
    short width;   // dialog units
    short height;  // dialog units
    const wchar_t* caption;    // null = empty
    const wchar_t* className;  // null = the system's dialog class
    // Used when style holds DS_SETFONT.
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charSet;
    const wchar_t* faceName;  // null = empty
};

// Bytes the template needs: its size follows the real lengths of the texts.
size_t DialogTemplateSize(const DialogTemplateFields& fields);
// Writes the template into `buffer`; returns the bytes written, 0 when capacity is short.
size_t WriteDialogTemplate(const DialogTemplateFields& fields, void* buffer, size_t capacity);
