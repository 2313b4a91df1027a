// A canvas with fixed metrics for layout tests: every character is |height| / 2
// pixels wide (one more when bold) and |height| high; drawing calls are recorded.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "HtmlCanvas.h"
#include "HtmlRenderer.h"

class FixedCanvas : public HtmlCanvas {
public:
    SIZE MeasureText(const HtmlFont& font, const wchar_t* text, int length) override {
        ++measured;
        const int h = std::abs(font.height);
        return SIZE{length * (h / 2 + (font.bold ? 1 : 0)), h};
    }
    void DrawText(const HtmlFont& font, COLORREF color, int x, int y, const wchar_t* text, int length) override {
        calls.push_back(L"text " + std::wstring(text, length) + L" " + std::to_wstring(x) + L"," +
                        std::to_wstring(y) + L" h" + std::to_wstring(font.height) + L" c" + std::to_wstring(color) +
                        (font.underline ? L" u" : L"") + (font.strike ? L" s" : L""));
    }
    void FillRect(const RECT& r, COLORREF color) override {
        calls.push_back(L"fill " + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," +
                        std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom) + L" c" + std::to_wstring(color));
    }
    void DrawLine(int x1, int y1, int x2, int y2, COLORREF color) override {
        calls.push_back(L"line " + std::to_wstring(x1) + L"," + std::to_wstring(y1) + L"-" + std::to_wstring(x2) +
                        L"," + std::to_wstring(y2) + L" c" + std::to_wstring(color));
    }

    std::vector<std::wstring> calls;
    int measured = 0;
};

class NullProgress : public CHTMLProgress {
public:
    void OnProgress(int) override {}
    void OnProgressRange(int, int) override {}
    void OnTitle(const wchar_t* text) override { title = text; }
    void OnStatus(int) override {}
    std::wstring title;
};

// The base font of the tests: 12 pixels high, so 6 pixels a character.
const int kTestHeight = -12;
