// fonts.h: the layer's named fonts and their metrics.
//
// The system font is DejaVu Sans and the stock fixed-pitch font DejaVu Sans
// Mono, both at fixed pixel sizes chosen so that the fixed font's cell is
// as wide as the system font's average character: a dump laid out in system
// font cells and drawn in the fixed font lines up. Metrics are integers, with
// full hinting, so layouts are the same on every machine with those fonts.
#pragma once

#include "platform/win16.h"

#include <QFont>
#include <QFontMetrics>

namespace win16u {

// Stock GDI objects (GetStockObject) have the handles kStockObjectBase + n.
constexpr HGDIOBJ kStockObjectBase = 0x4000;

struct FontInfo {
    QFont font;
    int ascent = 0, descent = 0, height = 0, leading = 0;
    int aveWidth = 0, maxWidth = 0;
    // Horizontal dialog base unit: the average advance of the 52 letters
    // A-Z a-z, rounded; dialog layouts measure text against it.
    int dialogWidth = 0;
    bool fixed = false; // every character advances by aveWidth
    TEXTMETRIC tm{};
};

// Stock font handles (GetStockObject), and the fonts made for dialogs.
const FontInfo &SystemFont();
const FontInfo &FixedFont();
// The font of a handle; the system font for an unknown one.
const FontInfo &FontOf(HFONT font);
bool IsFontHandle(HGDIOBJ obj);
HFONT SystemFontHandle();
HFONT FixedFontHandle();
// A dialog template's font: a null name is the system font; a name with
// "Courier" or "Mono" in it the fixed family, any other the system family,
// at the size given in points (96 dots per inch).
HFONT DialogFont(const char *name, int16_t points);

} // namespace win16u
