// padded_text.h: menu item texts padded with trailing blanks at compile time.
//
// The menu pads every item of a popup to one width, so that the popups have
// a fixed width whatever their longest text. The width counts every
// character of the text, the '&' of the mnemonic included.
#pragma once

#include <cstddef>

namespace resources {

// A string literal usable as a template argument.
template <size_t N> struct FixedText {
    char chars[N]{};
    consteval FixedText(const char (&text)[N]) {
        for (size_t i = 0; i < N; ++i) {
            chars[i] = text[i];
        }
    }
    static constexpr size_t length = N - 1;
};

// The text followed by blanks up to Width characters, NUL-terminated.
template <size_t Width> struct PaddedText {
    char text[Width + 1]{};
    template <size_t N> consteval PaddedText(const FixedText<N> &source) {
        if (FixedText<N>::length > Width) {
            throw "menu text longer than its popup's width";
        }
        size_t i = 0;
        for (; i < FixedText<N>::length; ++i) {
            text[i] = source.chars[i];
        }
        for (; i < Width; ++i) {
            text[i] = ' ';
        }
        text[Width] = '\0';
    }
};

template <size_t Width, FixedText Text> inline constexpr PaddedText<Width> kPadded{Text};

// The text of Text padded to Width characters.
template <size_t Width, FixedText Text> constexpr const char *Padded() {
    return kPadded<Width, Text>.text;
}

} // namespace resources
