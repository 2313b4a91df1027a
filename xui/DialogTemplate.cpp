/*
 * Builds an extended dialog template with no items in two steps: DialogTemplateSize computes the
 * byte count from the real text lengths, and WriteDialogTemplate writes the same fields in the
 * same order. TemplateWriter only appends at its offset without bounds checks, so the capacity
 * check at the start of WriteDialogTemplate is what keeps writes inside the buffer.
 */
#include "DialogTemplate.h"

#include <cstring>
#include <cwchar>

namespace {

// Counts the terminator too; a null text takes 2 bytes, the terminator alone.
size_t TextBytes(const wchar_t* text) { return ((text ? wcslen(text) : 0) + 1) * sizeof(wchar_t); }

class TemplateWriter {
public:
    explicit TemplateWriter(BYTE* out) : m_out(out) {}
    void Word(WORD value) { Bytes(&value, sizeof value); }
    void Dword(DWORD value) { Bytes(&value, sizeof value); }
    void Byte(BYTE value) { Bytes(&value, sizeof value); }
    void Text(const wchar_t* text) {
        if (text) Bytes(text, wcslen(text) * sizeof(wchar_t));
        Word(0);
    }
    size_t Written() const { return m_written; }

private:
    void Bytes(const void* data, size_t count) {
        memcpy(m_out + m_written, data, count);
        m_written += count;
    }
    BYTE* m_out;
    size_t m_written = 0;
};

}  // namespace

size_t DialogTemplateSize(const DialogTemplateFields& fields) {
    // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy
    size_t size = 2 + 2 + 4 + 4 + 4 + 2 + 2 * 4;
    size += 2;  // no menu
    // A null class is a single zero word, selecting the system's dialog class.
    size += fields.className ? TextBytes(fields.className) : 2;
    size += TextBytes(fields.caption);
    if (fields.style & DS_SETFONT) size += 2 + 2 + 1 + 1 + TextBytes(fields.faceName);
    return size;
}

size_t WriteDialogTemplate(const DialogTemplateFields& fields, void* buffer, size_t capacity) {
    const size_t size = DialogTemplateSize(fields);
    // Nothing is written when the buffer is null or short, so a partial template never reaches the
    // caller.
    if (!buffer || capacity < size) return 0;
    TemplateWriter out(static_cast<BYTE*>(buffer));
    // dlgVer 1 followed by signature 0xFFFF marks the extended format.
    out.Word(1);
    out.Word(0xFFFF);  // extended template
    out.Dword(0);      // help id
    out.Dword(fields.exStyle);
    out.Dword(fields.style);
    out.Word(0);  // items
    // x and y are 0.
    out.Word(0);
    out.Word(0);
    out.Word(static_cast<WORD>(fields.width));
    out.Word(static_cast<WORD>(fields.height));
    out.Word(0);  // menu
    if (fields.className)
        out.Text(fields.className);
    else
        out.Word(0);
    out.Text(fields.caption);
    if (fields.style & DS_SETFONT) {
        out.Word(fields.pointSize);
        out.Word(fields.weight);
        out.Byte(fields.italic);
        out.Byte(fields.charSet);
        out.Text(fields.faceName);
    }
    return out.Written();
}
