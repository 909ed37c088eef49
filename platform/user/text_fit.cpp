// text_fit.cpp: the lines of a message box, a path cut at its start, and a
// control's text set closer to fit its room.
#include "platform/user/text_fit.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace win16u {

namespace {

QString withoutTrailingBlanks(QString line) {
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == QLatin1Char(' ') || line[end - 1] == QLatin1Char('\t')))
        --end;
    line.truncate(end);
    return line;
}

// Breaks one line that is too wide into lines of at most maxWidth pixels.
void wrapLine(const QString &line, const QFont &font, int maxWidth, QStringList &out) {
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(maxWidth);
        out << withoutTrailingBlanks(line.mid(l.textStart(), l.textLength()));
    }
    layout.endLayout();
}

// Whether `text` set in `font` takes no more than width x height (for a
// wrapped text, no more lines than the height holds, and one at least).
bool fitsRoom(const QFont &font, const QString &text, int width, int height, int flags) {
    QFontMetricsF fm(font);
    const QRectF used = fm.boundingRect(QRectF(0, 0, width, 1 << 20), flags, text);
    if (used.width() > width)
        return false;
    if (!(flags & Qt::TextWordWrap))
        return true;
    const qreal lineHeight = std::max<qreal>(1, fm.lineSpacing());
    const int lines = static_cast<int>(std::lround(used.height() / lineHeight));
    const int room = std::max(1, static_cast<int>((height + fm.leading()) / lineHeight));
    return lines <= room;
}

} // namespace

QFont FontToFit(const QFont &font, const QString &text, int width, int height, int flags) {
    if (text.isEmpty() || fitsRoom(font, text, width, height, flags))
        return font;
    // In steps of 1/16 pixel, which letter spacing resolves exactly.
    constexpr qreal step = 1.0 / 16;
    const qreal most = QFontMetricsF(font).averageCharWidth() / 8;
    const qreal own = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
    QFont closer = font;
    for (qreal spacing = step; spacing <= most + step / 2; spacing += step) {
        closer.setLetterSpacing(QFont::AbsoluteSpacing, own - spacing);
        if (fitsRoom(closer, text, width, height, flags))
            break;
    }
    return closer;
}

QStringList BoxLines(const QString &text, const QFont &font, int maxWidth) {
    QFontMetrics fm(font);
    QStringList out;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString line = withoutTrailingBlanks(raw);
        if (fm.horizontalAdvance(line) <= maxWidth)
            out << line;
        else
            wrapLine(line, font, maxWidth, out);
    }
    return out;
}

QString ElidePathStart(const QString &path, const QFontMetrics &fm, int width) {
    if (fm.horizontalAdvance(path) <= width)
        return path;
    const QString ellipsis(QChar(0x2026));
    for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash > 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        QString shown = ellipsis + path.mid(slash);
        if (fm.horizontalAdvance(shown) <= width)
            return shown;
    }
    // Not even the last name fits: cut within it.
    return fm.elidedText(path, Qt::ElideLeft, width);
}

} // namespace win16u
