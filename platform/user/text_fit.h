// text_fit.h: fitting a text into the room a control has: the lines of a
// message box, a path cut at its start, and a control's text set closer.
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

// The font in which `text` shows whole in a room of `width` x `height`
// pixels, drawn with the Qt::TextFlag `flags` (Qt::TextWordWrap for a text
// that wraps onto as many lines as the room holds, one line at least):
// `font` itself when the text fits in it, else `font` with its letters set
// closer by the least amount that makes it fit, at most an eighth of the
// font's average character width per letter (that most when even it does
// not fit). Templates are laid out in dialog units of the average width,
// and a text in these fonts runs a little wider than the same text in the
// fonts they were drawn for.
QFont FontToFit(const QFont &font, const QString &text, int width, int height, int flags);

} // namespace win16u
