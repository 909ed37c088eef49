// glyph_cache.h: the glyphs of the ANSI texts drawn in a font, found once.
//
// Text output draws the same short texts over and over (the cells of a hex
// dump). Laying out a text with Qt's text engine each time costs far more
// than drawing its glyphs, so a font keeps the glyphs of what it has drawn:
// one table entry per ANSI character, taken from the font's own character
// map, and the glyph runs of longer texts as Qt's text layout shaped them,
// so that ligatures and any other shaping stay exactly as drawText makes
// them.
#pragma once

#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace win16u {

struct FontInfo;

// The glyphs of one text, positioned relative to the start of its baseline,
// and the width of the box its opaque background fills.
struct ShapedText {
    QList<QGlyphRun> runs;
    int width = 0;
};

class GlyphCache {
  public:
    explicit GlyphCache(const FontInfo &font);
    // The glyphs of a nonempty ANSI text. Null when the text is the text
    // engine's to draw: a single character that the font lacks (the engine
    // falls back to another font) or a text with a format character.
    const ShapedText *find(std::string_view ansi);

    // Texts kept before the longer-text cache starts afresh.
    static constexpr size_t kMaxTexts = 8192;

  private:
    const ShapedText *single(unsigned char c);
    ShapedText shape(std::string_view ansi);

    const FontInfo &font_;
    QRawFont raw_;
    QFontMetrics metrics_;
    std::array<std::unique_ptr<ShapedText>, 256> chars_;
    std::array<bool, 256> charMissing_{};
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, ShapedText, TextHash, std::equal_to<>> texts_;
    QString scratch_;
};

// The cache of a font; made on first use and kept as long as the font.
GlyphCache &GlyphCacheOf(const FontInfo &font);

// An ANSI text as it is drawn: Windows-1252 turned into Unicode, with each
// control character shown as an empty box (U+25AF), as the fonts of the
// original system did, so that nothing breaks or tabs the line.
void DrawnText(const char *ansi, int len, QString &out);

} // namespace win16u
