// text_fit.cpp: the lines of a message box and a path cut at its start.
#include "platform/user/text_fit.h"

#include <QTextLayout>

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

} // namespace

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
