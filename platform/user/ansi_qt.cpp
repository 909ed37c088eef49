// ansi_qt.cpp: table-driven Windows-1252 <-> UTF-16 conversion.
#include "platform/user/ansi_qt.h"

#include "platform/kernel/codepage.h"

#include <array>

namespace win16u {

namespace {

// Built on the first call and kept for the life of the process, so converting a byte afterwards
// costs one array lookup.
const std::array<char16_t, 256> &table() {
    static const std::array<char16_t, 256> t = [] {
        std::array<char16_t, 256> a{};
        for (int i = 0; i < 256; ++i)
            a[i] = static_cast<char16_t>(win16::AnsiCharToUnicode(static_cast<unsigned char>(i)));
        return a;
    }();
    return t;
}

} // namespace

void AnsiToQString(const char *ansi, int len, QString &out) {
    const auto &t = table();
    out.resize(len);
    QChar *d = out.data();
    // The index goes through unsigned char because a plain char may be signed: byte 0xE9 would
    // become -23 and read before the table.
    for (int i = 0; i < len; ++i)
        d[i] = QChar(t[static_cast<unsigned char>(ansi[i])]);
}

QString AnsiToQString(std::string_view ansi) {
    QString out;
    AnsiToQString(ansi.data(), static_cast<int>(ansi.size()), out);
    return out;
}

std::string QStringToAnsi(const QString &s) {
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t cp = s[i].unicode();
        // A surrogate pair is joined into one code point and so yields one output byte, not two.
        // The length test comes first, so a high surrogate at the very end is passed on alone.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        int b = win16::UnicodeToAnsiChar(cp);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

} // namespace win16u
