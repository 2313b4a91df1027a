/*
 * Paints the toolbar's background, the band's background and the gripper into a PaintContext in
 * which cairo and GDI draw in turn on one buffer, with each GDI step wrapped in flushes so the two
 * agree on the pixels. PaintOnDC builds a throwaway context for an erase or a print.
 * RepaintLayered and the BeginBandPaint/EndBandPaint pair use the kept m_context and send it to
 * the screen through Push. The look is chosen by Mode from the skin, the theme type and whether
 * both theme handles from OpenThemes are open. Every BeginBandPaint must be followed by
 * EndBandPaint, which undoes its translation and origin change.
 */
#include "ToolbarPainter.h"

#include <cairo.h>
#include <vssym32.h>

#include "HostSkin.h"
#include "OsLevel.h"
#include "ToolbarLook.h"
#include "ToolbarSettings.h"

namespace qlnhost {

namespace {

constexpr int kContentMargins = 3602;  // TMT_CONTENTMARGINS
constexpr int kGripperHorizontal = 1, kGripperVertical = 2;

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// GDI and cairo take turns on the same pixels.
void BeforeGdi(PaintContext& context) {
    // Flushing writes cairo's pending drawing into the surface before GDI reads or overwrites
    // those pixels.
    if (context.Cairo()) cairo_surface_flush(cairo_get_target(context.Cairo()));
}
void AfterGdi(PaintContext& context) {
    // GdiFlush completes batched GDI calls, and mark_dirty then tells cairo its view of the pixels
    // is stale; skipping either lets later cairo drawing overwrite or ignore what GDI drew.
    GdiFlush();
    if (context.Cairo()) cairo_surface_mark_dirty(cairo_get_target(context.Cairo()));
}

// The client rectangle less the sizing edge on the toolbar's inner side.
RECT WithoutEdge(RECT rect, UINT dockState, LONG edge) {
    // Example: docked at the top with client {0,0,800,40} and edge 4, the result is {0,0,800,36}.
    // An unknown dock state, such as a floating toolbar, keeps the whole rectangle.
    switch (dockState) {
        case kDockTop: rect.bottom -= edge; break;
        case kDockBottom: rect.top += edge; break;
        case kDockLeft: rect.right -= edge; break;
        case kDockRight: rect.left += edge; break;
        default: break;
    }
    return rect;
}

RECT EdgeStrip(const RECT& client, UINT dockState, LONG edge) {
    RECT strip = client;
    // Same example: the strip is {0,36,800,40}, the part WithoutEdge removes; an unknown dock
    // state yields an empty rectangle.
    switch (dockState) {
        case kDockTop: strip.top = client.bottom - edge; break;
        case kDockBottom: strip.bottom = client.top + edge; break;
        case kDockLeft: strip.left = client.right - edge; break;
        case kDockRight: strip.right = client.left + edge; break;
        default: return RECT{};
    }
    return strip;
}

// The clip box in device units: an advanced-mode DC's world transform is set aside while
// reading it.
bool DeviceClipBox(HDC dc, RECT* box) {
    XFORM saved = {};
    // The transform is read only in advanced mode; if that read fails, the transform is left
    // untouched and the box comes in the current units.
    const bool advanced = GetGraphicsMode(dc) == GM_ADVANCED && GetWorldTransform(dc, &saved);
    if (advanced) ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    const int kind = GetClipBox(dc, box);
    if (advanced) SetWorldTransform(dc, &saved);
    // NULLREGION counts as success here; an empty box is caught by the caller's IsRectEmpty.
    return kind != ERROR;
}

void PaintOver(PaintContext& context, double grey, double alpha) {
    cairo_t* cr = context.Cairo();
    if (!cr) return;
    cairo_save(cr);
    // The identity matrix and reset clip make the paint cover the whole surface even while a band
    // translation or skin clip is active; save/restore brings them back afterwards.
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, grey, grey, grey, alpha);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

void KeepClickable(PaintContext& context) { PaintOver(context, 128 / 255.0, 1 / 255.0); }

void ToolbarPainter::CloseThemes() {
    // Both handles are nulled after closing, so a repeat call or the destructor does not close
    // them twice.
    if (m_background) CloseThemeData(m_background);
    if (m_rebar) CloseThemeData(m_rebar);
    m_background = m_rebar = nullptr;
}

void ToolbarPainter::OpenThemes(HWND window, UINT themeType, int osLevel) {
    CloseThemes();
    const LookThemes themes = ThemesForLook(themeType, osLevel, m_desktop.CompositionActive());
    // When the look names no background theme, both handles stay null and ThemesOpen stays false.
    if (!themes.background) return;
    if (themes.setWindowTheme) SetWindowTheme(window, L"TASKBAR", nullptr);
    m_background = OpenThemeData(window, themes.background);
    m_rebar = OpenThemeData(window, themes.rebar);
}

int ToolbarPainter::Mode(const ToolbarLookState& state) const {
    return DrawingMode(state.skin != nullptr, state.themeType, ThemesOpen());
}

LayoutValues ToolbarPainter::Layout(const ToolbarLookState& state) const {
    // A skin's metrics replace every theme measurement.
    if (state.skin) return SkinLayoutValues(state.skin->GetMetrics());
    SIZE gripper = {}, edge = {};
    MARGINS margins = {};
    // The gripper size is asked for only when both themes are open and the mode is not 0, and
    // margins only need the background theme. The edge size is read only for the taskbar look and
    // its result is unchecked, so a failed call leaves edge at zero. A missing gripper or margin
    // reaches LookLayoutValues as a null pointer.
    const bool themed = ThemesOpen() && Mode(state) != 0;
    const bool hasGripper =
        themed && SUCCEEDED(GetThemePartSize(m_rebar, nullptr, state.viewMode == kVertical ? kGripperVertical
                                                                                            : kGripperHorizontal,
                                             0, nullptr, TS_TRUE, &gripper));
    const bool hasMargins =
        m_background && SUCCEEDED(GetThemeMargins(m_background, nullptr,
                                                  BackgroundPart(state.themeType, state.dockState, state.viewMode), 0,
                                                  kContentMargins, nullptr, &margins));
    if (m_background && state.themeType == kLookTaskbar)
        GetThemePartSize(m_background, nullptr, EdgeMeasurePart(state.dockState), 0, nullptr, TS_TRUE, &edge);
    return LookLayoutValues(state.viewMode, state.fullRow, state.locked, state.themeType, state.dockState,
                            hasGripper ? &gripper : nullptr, hasMargins ? &margins : nullptr, edge);
}

void ToolbarPainter::PaintBackground(PaintContext& context, const RECT& client, const ToolbarLookState& state) {
    if (state.skin) {
        state.skin->Draw(context, client, nullptr);
        return;
    }
    const int mode = Mode(state);
    HDC dc = context.Buffer().Dc();
    if (mode == kLookTaskbar) {
        Colorization colorization = {};
        if (m_desktop.ReadColorization(&colorization)) {
            // If the colorization cannot be read, this fill is skipped entirely.
            const DWORD fill = TaskbarFillColour(colorization.colour, state.osLevel, GetThemeSysColor(m_background, 15));
            // fill is taken as 0xAARRGGBB: for example 0xCC102030 gives red 0x10/255, green
            // 0x20/255, blue 0x30/255 and alpha 0xCC/255 = 0.8.
            FillRect(context, client, ((fill >> 16) & 0xFF) / 255.0, ((fill >> 8) & 0xFF) / 255.0, (fill & 0xFF) / 255.0,
                     (fill >> 24) / 255.0);
        }
        RECT rest = client;
        BeforeGdi(context);
        // The sizing strip is drawn only when the layout has an edge and the toolbar is unlocked,
        // and only then is it cut from the area of the themed background.
        if (state.layout.edgeSize && !state.locked) {
            const RECT strip = EdgeStrip(client, state.dockState, state.layout.edgeSize);
            DrawThemeBackground(m_background, dc, EdgeDrawPart(state.dockState), 0, &strip, nullptr);
            rest = WithoutEdge(client, state.dockState, state.layout.edgeSize);
        }
        // From kOsLevel100 on, the themed background is not drawn but counts as drawn, so the
        // colorization fill alone remains, with no button-face fill.
        bool drawn = state.osLevel >= kOsLevel100;
        if (!drawn)
            drawn = SUCCEEDED(DrawThemeBackground(
                m_background, dc, BackgroundPart(state.themeType, state.dockState, state.viewMode), 1, &rest, nullptr));
        AfterGdi(context);
        // This fallback comes after AfterGdi because FillSysColour draws through cairo.
        if (!drawn) FillSysColour(context, rest, COLOR_BTNFACE);
        return;
    }
    if (mode == kLookRebar) {
        BeforeGdi(context);
        const bool drawn = SUCCEEDED(DrawThemeBackground(
            m_background, dc, BackgroundPart(state.themeType, state.dockState, state.viewMode), 0, &client, nullptr));
        AfterGdi(context);
        if (drawn) return;
    }
    // Reached for the plain look and when the rebar background fails to draw.
    FillSysColour(context, client, COLOR_BTNFACE);
}

void ToolbarPainter::PaintBandBackground(PaintContext& context, const RECT& client, const ToolbarLookState& state) {
    // Does nothing without a band or without a cairo context.
    if (!state.band || !context.Cairo()) return;
    context.Save();
    BandPaintRecord record = {};
    FillRecord(context, &record);
    record.bandRect = client;
    // Save and Restore keep the skin's clip confined to this call.
    if (state.skin) state.skin->ApplyClip(context, client);
    // Flushing before the band gets the raw handles lets it see everything cairo drew; AfterGdi
    // then marks the band's writes for cairo.
    cairo_surface_flush(cairo_get_target(context.Cairo()));
    state.band->PaintBandBackground(&record, state.alpha);
    AfterGdi(context);
    context.Restore();
}

void ToolbarPainter::FillRecord(PaintContext& context, BandPaintRecord* record) {
    const PaintBuffer& buffer = context.Buffer();
    // The record exposes the buffer's bitmap, DC, raw bits and cairo objects so the band can draw
    // with any of them; cairoSurface is null when there is no cairo context.
    record->bitmap = buffer.Bitmap();
    record->memoryDC = buffer.Dc();
    record->bits = buffer.Bits();
    record->cairoContext = context.Cairo();
    record->cairoSurface = context.Cairo() ? cairo_get_target(context.Cairo()) : nullptr;
    record->width = buffer.Width();
    record->height = buffer.Height();
}

void ToolbarPainter::PaintGripper(PaintContext& context, const RECT& client, const ToolbarLookState& state) {
    if (state.skin) return;
    const RECT area = WithoutEdge(client, state.dockState, state.layout.edgeSize);
    const LONG spacing = state.layout.gripperSpacing, size = state.layout.gripperSize;
    const bool vertical = state.viewMode == kVertical;
    // Example: vertical, area {0,0,40,400}, spacing 2 and size 6 give {2,2,38,8}; horizontal swaps
    // the axes.
    const RECT gripper = vertical ? RECT{area.left + 2, area.top + spacing, area.right - 2, area.top + spacing + size}
                                  : RECT{area.left + spacing, area.top + 2, area.left + spacing + size, area.bottom - 2};
    HDC dc = context.Buffer().Dc();
    BeforeGdi(context);
    // With a theme, a gripper is drawn only when the toolbar is neither full-row nor locked;
    // without one, a raised edge is drawn whenever it is not full-row, locked or not.
    if (m_rebar && Mode(state) != 0) {
        if (!state.fullRow && !state.locked)
            DrawThemeBackground(m_rebar, dc, vertical ? kGripperVertical : kGripperHorizontal, 0, &gripper, nullptr);
    } else if (!state.fullRow) {
        RECT edge = gripper;
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    }
    AfterGdi(context);
}

void ToolbarPainter::FillRect(PaintContext& context, const RECT& rect, double r, double g, double b, double a) {
    cairo_t* cr = context.Cairo();
    if (!cr) return;
    cairo_save(cr);
    // SOURCE replaces the pixels, alpha included, instead of blending over them, so a translucent
    // colour leaves translucent pixels.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_rectangle(cr, rect.left, rect.top, Width(rect), Height(rect));
    cairo_fill(cr);
    cairo_restore(cr);
}

void ToolbarPainter::FillSysColour(PaintContext& context, const RECT& rect, int index) {
    const COLORREF colour = GetSysColor(index);
    FillRect(context, rect, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0, 1.0);
}

void ToolbarPainter::PaintOnDC(HDC dc, const RECT& client, const ToolbarLookState& state, bool layered, bool print,
                               UINT printFlags) {
    RECT rect = client;
    RECT clip;
    // Buffering only the clip box keeps partial repaints small; when the box cannot be read, the
    // whole client is buffered.
    if (DeviceClipBox(dc, &clip)) rect = clip;
    if (IsRectEmpty(&rect)) return;  // nothing to draw, and no buffer of no size
    PaintContext context;
    if (!context.BeginOnDC(dc, rect) || !context.Cairo()) return;
    // WM_PRINTCLIENT without PRF_ERASEBKGND skips both backgrounds and draws only the gripper.
    const bool erase = !print || (printFlags & PRF_ERASEBKGND);
    if (erase) {
        PaintBackground(context, client, state);
        PaintBandBackground(context, client, state);
    }
    // The fade comes before the gripper, so the gripper keeps full opacity; it is skipped when
    // printing.
    if (!print && layered && state.opacity != 255) FadeOpacity(context, state.opacity);
    PaintGripper(context, client, state);
    // Runs only after the last GDI drawing of this paint.
    if (layered) context.Buffer().OpaqueGdiPixels();
    // A near-invisible black coat leaves no fully transparent pixel, so the layered window takes
    // mouse input everywhere.
    if (!print && layered) PaintOver(context, 0, 1 / 255.0);
    context.End(erase);
}

void ToolbarPainter::FadeOpacity(PaintContext& context, BYTE opacity) {
    // FadeAlpha works on the raw bits, so cairo is flushed before and told afterwards that the
    // pixels changed.
    cairo_surface_flush(cairo_get_target(context.Cairo()));
    context.Buffer().FadeAlpha(opacity);
    cairo_surface_mark_dirty(cairo_get_target(context.Cairo()));
}

bool ToolbarPainter::RepaintLayered(HWND window, const RECT& windowRect, const ToolbarLookState& state) {
    const LONG width = Width(windowRect), height = Height(windowRect);
    PaintBuffer& buffer = m_context.Buffer();
    // A buffer of the same size is reused and cleared; any other size, or none, makes a new one.
    // If that fails the kept buffer is dropped, so later band paints find no surface and nothing
    // is pushed.
    if (buffer.IsReady() && m_context.Cairo() && buffer.Width() == width && buffer.Height() == height) {
        cairo_surface_flush(cairo_get_target(m_context.Cairo()));
        buffer.Clear();
        cairo_surface_mark_dirty(cairo_get_target(m_context.Cairo()));
    } else if (!m_context.BeginOnSize(width, height) || !m_context.Cairo()) {
        m_context.Drop();
        return false;
    }
    // Coordinates start at 0,0 because the buffer covers exactly the window.
    const RECT client = {0, 0, width, height};
    PaintBackground(m_context, client, state);
    PaintBandBackground(m_context, client, state);
    if (state.opacity != 255) FadeOpacity(m_context, state.opacity);
    PaintGripper(m_context, client, state);
    buffer.OpaqueGdiPixels();
    // Marked dirty after OpaqueGdiPixels so cairo reads the changed pixels before KeepClickable
    // paints over them.
    cairo_surface_mark_dirty(cairo_get_target(m_context.Cairo()));
    KeepClickable(m_context);
    // The band is told once the picture is complete, before it reaches the screen.
    if (state.band) state.band->LayeredRepaintDone(0);
    return Push(window, windowRect);
}

bool ToolbarPainter::BeginBandPaint(BandPaintRecord* record, const RECT& bandRect) {
    // A second Begin without an End is refused, so m_bandOrigin is never overwritten before it has
    // been restored.
    if (!record || !m_context.Cairo() || m_inBandPaint) return false;
    FillRecord(m_context, record);
    cairo_t* cr = m_context.Cairo();
    cairo_save(cr);
    cairo_translate(cr, bandRect.left, bandRect.top);
    // The cairo translation and the DC window origin both move to the band's corner, so the band
    // draws from its own 0,0. Example: bandRect {10,5,110,35} gives a record rectangle of
    // {0,0,100,30}, and the band's point (0,0) lands at buffer point (10,5).
    SetWindowOrgEx(m_context.Buffer().Dc(), -bandRect.left, -bandRect.top, &m_bandOrigin);
    record->bandRect = {0, 0, Width(bandRect), Height(bandRect)};
    cairo_surface_flush(cairo_get_target(cr));
    m_inBandPaint = true;
    return true;
}

bool ToolbarPainter::EndBandPaint(HWND window, const RECT& windowRect) {
    // A band whose Begin failed gets no push: there is no buffer behind it.
    if (!m_inBandPaint) return false;
    // Undone in the reverse order of Begin: GDI work is marked, the cairo state restored, then the
    // saved DC origin put back.
    m_inBandPaint = false;
    AfterGdi(m_context);
    cairo_restore(m_context.Cairo());
    SetWindowOrgEx(m_context.Buffer().Dc(), m_bandOrigin.x, m_bandOrigin.y, nullptr);
    return Push(window, windowRect);
}

bool ToolbarPainter::Push(HWND window, const RECT& windowRect) {
    const PaintBuffer& buffer = m_context.Buffer();
    // Without a ready buffer and DC, nothing is sent.
    if (!buffer.IsReady() || !buffer.Dc()) return false;
    if (m_context.Cairo()) cairo_surface_flush(cairo_get_target(m_context.Cairo()));
    GdiFlush();
    // The constant alpha is 255 because opacity is already baked into the pixels by FadeOpacity.
    return m_desktop.UpdateLayered(window, POINT{windowRect.left, windowRect.top}, SIZE{buffer.Width(), buffer.Height()},
                                   buffer.Dc(), 255);
}

}  // namespace qlnhost
