// text_fit.h: fitting a text into the width a control has: the lines of a
// message box, and a path cut at its start.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace win16u {

// The lines a message box shows for `text`: each of the text's lines in
// turn, without the trailing blanks that draw nothing, and a line wider than
// `maxWidth` carried on over as many lines as it needs (at word breaks where
// it has them). A box's lines are thus always the text's lines.
QStringList BoxLines(const QString &text, const QFont &font, int maxWidth);

// `path` in one line of at most `width` pixels: whole if it fits, else its
// tail after "…", from a directory boundary ("…/tail/of/path") where one
// leaves a tail that fits.
QString ElidePathStart(const QString &path, const QFontMetrics &fm, int width);

} // namespace win16u
