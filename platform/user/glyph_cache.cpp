// glyph_cache.cpp: finding and keeping the glyphs of drawn ANSI texts.
#include "platform/user/glyph_cache.h"

#include "platform/user/ansi_qt.h"
#include "platform/user/fonts.h"
#include "platform/kernel/codepage.h"

#include <QTextLayout>
#include <QTextOption>

#include <map>

namespace win16u {

namespace {

constexpr char16_t kControlBox = 0x25AF;

bool isControl(char16_t c) {
    return c < 0x20 || c == 0x7F;
}

// Format characters (in Windows-1252 only the soft hyphen) are shown or
// hidden by the text engine according to where they stand: drawText hides a
// soft hyphen that a text layout shows at the end of its line. Texts with
// them are left to drawText.
bool formatChar(unsigned char c) {
    return QChar(win16::AnsiCharToUnicode(c)).category() == QChar::Other_Format;
}

} // namespace

void DrawnText(const char *ansi, int len, QString &out) {
    AnsiToQString(ansi, len, out);
    for (QChar &c : out)
        if (isControl(c.unicode()))
            c = QChar(kControlBox);
}

GlyphCache::GlyphCache(const FontInfo &font)
    : font_(font), raw_(QRawFont::fromFont(font.font)), metrics_(font.font) {}

const ShapedText *GlyphCache::find(std::string_view ansi) {
    if (ansi.size() == 1)
        return single(static_cast<unsigned char>(ansi[0]));
    auto it = texts_.find(ansi);
    if (it != texts_.end())
        return &it->second;
    for (char c : ansi)
        if (formatChar(static_cast<unsigned char>(c)))
            return nullptr;
    if (texts_.size() >= kMaxTexts)
        texts_.clear();
    return &texts_.emplace(std::string(ansi), shape(ansi)).first->second;
}

const ShapedText *GlyphCache::single(unsigned char c) {
    if (chars_[c])
        return chars_[c].get();
    if (charMissing_[c])
        return nullptr;
    char ch = static_cast<char>(c);
    DrawnText(&ch, 1, scratch_);
    // One character alone is not shaped with its neighbours: its glyph is
    // the font's own for that character, at the start of the baseline.
    QList<quint32> glyphs =
        raw_.isValid() ? raw_.glyphIndexesForString(scratch_) : QList<quint32>();
    if (formatChar(c) || glyphs.size() != 1 || glyphs[0] == 0) {
        charMissing_[c] = true;
        return nullptr;
    }
    auto t = std::make_unique<ShapedText>();
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    t->runs.push_back(run);
    t->width = font_.fixed ? font_.aveWidth : metrics_.horizontalAdvance(scratch_);
    chars_[c] = std::move(t);
    return chars_[c].get();
}

ShapedText GlyphCache::shape(std::string_view ansi) {
    int len = static_cast<int>(ansi.size());
    DrawnText(ansi.data(), len, scratch_);
    QTextLayout layout(scratch_, font_.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedText t;
    QPointF baseline(line.x(), line.y() + line.ascent());
    for (QGlyphRun run : layout.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        for (QPointF &p : positions)
            p -= baseline;
        run.setPositions(positions);
        t.runs.push_back(run);
    }
    t.width = font_.fixed ? font_.aveWidth * len : metrics_.horizontalAdvance(scratch_);
    return t;
}

GlyphCache &GlyphCacheOf(const FontInfo &font) {
    // Fonts live as long as the process, so their address names them.
    static std::map<const FontInfo *, std::unique_ptr<GlyphCache>> caches;
    static const FontInfo *lastFont = nullptr;
    static GlyphCache *last = nullptr;
    if (&font == lastFont)
        return *last;
    auto &slot = caches[&font];
    if (!slot)
        slot = std::make_unique<GlyphCache>(font);
    lastFont = &font;
    last = slot.get();
    return *last;
}

} // namespace win16u
