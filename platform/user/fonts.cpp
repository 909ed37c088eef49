// fonts.cpp: building the named fonts and their text metrics.
#include "platform/user/fonts.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace win16u {

namespace {

// Builds fonts at pixel sizes, measures them and hands them out by handle. The two stock fonts are
// built on first use and kept in function statics; dialog fonts are built on request and kept in
// two maps, one from family and size to handle, the other from handle to font. Both kinds come
// from makeProportional or makeFixed, which must set the average width before fillMetrics copies
// it into the TEXTMETRIC. Nothing is ever removed from the maps, so a handle from DialogFont stays
// good for FontOf until the program ends.
constexpr const char *kSansFamily = "DejaVu Sans";
constexpr const char *kMonoFamily = "DejaVu Sans Mono";
constexpr int kSystemPixels = 13; // average width 7, height 15
constexpr int kFixedPixels = 12;  // cell 7 wide, 14 high

constexpr HGDIOBJ kStockBase = kStockObjectBase;
// Fonts made for dialog templates.
constexpr HGDIOBJ kDialogFontBase = 0x4100;

// Reads font, fixed and aveWidth, which the caller must have set; the other metrics it measures
// itself.
void fillMetrics(FontInfo &f) {
    QFontMetrics m(f.font);
    f.ascent = m.ascent();
    f.descent = m.descent();
    f.height = m.height();
    f.leading = std::max(0, m.leading());
    f.maxWidth = m.maxWidth();
    TEXTMETRIC &tm = f.tm;
    tm = TEXTMETRIC{};
    tm.tmHeight = static_cast<int16_t>(f.height);
    tm.tmAscent = static_cast<int16_t>(f.ascent);
    tm.tmDescent = static_cast<int16_t>(f.descent);
    // With height 15 and 13 pixels this gives 2; a font lower than its nominal size gives 0, not a
    // negative leading.
    tm.tmInternalLeading = static_cast<int16_t>(std::max(0, f.height - f.font.pixelSize()));
    tm.tmExternalLeading = static_cast<int16_t>(f.leading);
    tm.tmAveCharWidth = static_cast<int16_t>(f.aveWidth);
    tm.tmMaxCharWidth = static_cast<int16_t>(f.maxWidth);
    tm.tmWeight = 400;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    // As in the original API the low bit set means variable pitch.
    tm.tmPitchAndFamily = f.fixed ? 0x30 : 0x21; // FF_MODERN / FF_SWISS
    tm.tmCharSet = 0;                            // ANSI_CHARSET
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
}

QFont makeFont(const char *family, int pixels) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setHintingPreference(QFont::PreferFullHinting);
    // Without kerning a character's advance does not depend on its neighbour, which the fixed cell
    // relies on.
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferDefault);
    return f;
}

// The average advance of A-Z a-z, rounded to the nearest pixel. A font's
// own average width (that of 'x') is narrower than most words set in it, so
// labels sized by it would be cut.
int alphabetWidth(const QFont &font) {
    // The string is measured whole and rounded once: an extent of 379.6 gives 7.3 and so 7, one of
    // 390 gives 7.5 and so 8.
    const double extent = QFontMetricsF(font).horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return std::max(1, static_cast<int>(std::lround(extent / 52)));
}

// The name the program was started under, for its messages.
std::string programName() {
    return QCoreApplication::applicationName().toStdString();
}

FontInfo makeProportional(const char *family, int pixels) {
    FontInfo f;
    f.font = makeFont(family, pixels);
    QFontInfo info(f.font);
    // Qt silently substitutes another family for a missing one, and QFontInfo tells which is
    // really used. The program only warns and goes on with the substitute.
    if (info.family() != QString::fromLatin1(family))
        std::fprintf(stderr, "%s: font \"%s\" not found (install fonts-dejavu-core)\n",
                     programName().c_str(), family);
    f.aveWidth = QFontMetrics(f.font).averageCharWidth();
    f.dialogWidth = alphabetWidth(f.font);
    fillMetrics(f);
    return f;
}

// The fixed font: every character must advance by the same whole number of
// pixels, the cell; a fractional advance is evened out by letter spacing.
FontInfo makeFixed(const char *family, int pixels) {
    FontInfo f;
    f.font = makeFont(family, pixels);
    f.fixed = true;
    QFontInfo info(f.font);
    QFontMetricsF mf(f.font);
    double adv = mf.horizontalAdvance(QLatin1Char('0'));
    if (info.family() != QString::fromLatin1(family) || !info.fixedPitch() ||
        mf.horizontalAdvance(QLatin1Char('i')) != mf.horizontalAdvance(QLatin1Char('W')))
        std::fprintf(stderr, "%s: font \"%s\" is missing or not fixed-pitch\n",
                     programName().c_str(), family);
    int cell = std::max(1, static_cast<int>(std::lround(adv)));
    // An advance of 7.22 gets a cell of 7 and a spacing of -0.22. This must precede fillMetrics,
    // which measures the font as it then stands.
    if (adv != cell)
        f.font.setLetterSpacing(QFont::AbsoluteSpacing, cell - adv);
    f.aveWidth = cell;
    f.dialogWidth = cell;
    fillMetrics(f);
    // Replaces the font's own widest advance, which fillMetrics has just stored, in both places
    // that hold it.
    f.maxWidth = cell;
    f.tm.tmMaxCharWidth = static_cast<int16_t>(cell);
    return f;
}

struct DialogFontKey {
    std::string family;
    int pixels;
    bool operator<(const DialogFontKey &o) const {
        return family != o.family ? family < o.family : pixels < o.pixels;
    }
};

std::map<DialogFontKey, HFONT> &dialogFontHandles() {
    static std::map<DialogFontKey, HFONT> m;
    return m;
}
std::map<HFONT, std::unique_ptr<FontInfo>> &dialogFonts() {
    static std::map<HFONT, std::unique_ptr<FontInfo>> m;
    return m;
}

bool containsNoCase(const char *s, const char *word) {
    std::string a(s), b(word);
    for (auto &c : a)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // accented characters can have.
    for (auto &c : b)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

} // namespace

// Built on the first call and not at program start, as Qt needs its application object before it
// can measure fonts.
const FontInfo &SystemFont() {
    static const FontInfo f = makeProportional(kSansFamily, kSystemPixels);
    return f;
}

const FontInfo &FixedFont() {
    static const FontInfo f = makeFixed(kMonoFamily, kFixedPixels);
    return f;
}

HFONT SystemFontHandle() {
    return kStockBase + SYSTEM_FONT;
}
HFONT FixedFontHandle() {
    return kStockBase + ANSI_FIXED_FONT;
}

bool IsFontHandle(HGDIOBJ obj) {
    switch (obj - kStockBase) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT: return true;
    default: return dialogFonts().count(obj) != 0;
    }
}

const FontInfo &FontOf(HFONT font) {
    switch (font - kStockBase) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return FixedFont();
    default: break;
    }
    auto it = dialogFonts().find(font);
    if (it != dialogFonts().end())
        return *it->second;
    // The remaining stock fonts, such as ANSI_VAR_FONT, get here too, since they have no entry in
    // the map.
    return SystemFont();
}

HFONT DialogFont(const char *name, int16_t points) {
    if (!name || !*name || points <= 0)
        return SystemFontHandle();
    bool mono = containsNoCase(name, "courier") || containsNoCase(name, "mono");
    // Points to pixels, rounded to nearest: 8 points give 804 / 72 = 11, 10 points give 996 / 72 =
    // 13.
    int pixels = (points * 96 + 36) / 72;
    // The key holds the family chosen, not the name asked for, so "Courier" and "Courier New" at
    // one size share a font and a handle.
    DialogFontKey key{mono ? kMonoFamily : kSansFamily, pixels};
    auto &handles = dialogFontHandles();
    auto it = handles.find(key);
    if (it != handles.end())
        return it->second;
    // The count of fonts so far numbers the new one: 0x4100, then 0x4101. This is unique only as
    // long as no entry is removed.
    HFONT h = static_cast<HFONT>(kDialogFontBase + handles.size());
    auto info = std::make_unique<FontInfo>(mono ? makeFixed(kMonoFamily, pixels)
                                                : makeProportional(kSansFamily, pixels));
    dialogFonts().emplace(h, std::move(info));
    handles.emplace(key, h);
    return h;
}

} // namespace win16u
