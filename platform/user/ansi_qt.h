// ansi_qt.h: Windows-1252 bytes to and from Qt strings, for the layer's
// edges (drawing, controls, captions).
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace win16u {

QString AnsiToQString(std::string_view ansi);
// Fills `out` without allocating when its capacity suffices (drawing).
void AnsiToQString(const char *ansi, int len, QString &out);
// Characters that Windows-1252 cannot hold become '?'.
std::string QStringToAnsi(const QString &s);

} // namespace win16u
