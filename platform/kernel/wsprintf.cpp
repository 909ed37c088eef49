// wsprintf.cpp: the bounded formatter of the API.
//
// Conversions %d %i %u %x %X %c %s and %%, with the flags '-' (left-align),
// '0' (pad numbers with zeros) and '#' (0x/0X before hexadecimal), a width
// and a precision (the fewest digits of a number, the most characters of a
// text). Without the size prefix 'l' a number is a 16-bit value, passed as
// int and cut to 16 bits here (signed for d/i, unsigned for u/x/X); with 'l'
// it is a 32-bit value. Every integer argument is read as a 32-bit int,
// which is what 16- and 32-bit arguments become when passed through "...".
// An unknown conversion character is copied and takes no argument.
#include "platform/win16.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Output cut to the room of the target, which always keeps its NUL.
class Output {
  public:
    Output(char *out, size_t size) : out_(out), room_(size - 1) {}
    void Put(char c) {
        if (len_ < room_) {
            out_[len_++] = c;
        }
    }
    void Put(std::string_view s) {
        for (char c : s) {
            Put(c);
        }
    }
    void Repeat(char c, size_t n) {
        for (size_t i = 0; i < n && len_ < room_; ++i) {
            out_[len_++] = c;
        }
    }
    size_t Finish() {
        out_[len_] = '\0';
        return len_;
    }

  private:
    char *out_;
    size_t room_;
    size_t len_ = 0;
};

struct Spec {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    bool isLong = false;
};

// Widths and precisions above this are taken as this; no output is longer.
constexpr size_t kMaxField = 0x10000;

size_t ReadNumber(const char *&p) {
    size_t n = 0;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + static_cast<size_t>(*p - '0');
        if (n > kMaxField) {
            n = kMaxField;
        }
        ++p;
    }
    return n;
}

// Writes `body` (with an optional sign or prefix in front) padded to the width.
void PutField(Output &out, const Spec &spec, std::string_view prefix, std::string_view digits,
              size_t leadingZeros, bool numeric) {
    const size_t len = prefix.size() + leadingZeros + digits.size();
    const size_t pad = spec.width > len ? spec.width - len : 0;
    if (spec.left) {
        out.Put(prefix);
        out.Repeat('0', leadingZeros);
        out.Put(digits);
        out.Repeat(' ', pad);
    } else if (spec.zero && numeric) {
        out.Put(prefix);
        out.Repeat('0', pad + leadingZeros);
        out.Put(digits);
    } else {
        out.Repeat(' ', pad);
        out.Put(prefix);
        out.Repeat('0', leadingZeros);
        out.Put(digits);
    }
}

void PutNumber(Output &out, const Spec &spec, char conv, int raw) {
    bool negative = false;
    uint32_t magnitude;
    if (conv == 'd' || conv == 'i') {
        const int32_t v = spec.isLong ? static_cast<int32_t>(raw) : static_cast<int16_t>(raw);
        negative = v < 0;
        magnitude = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    } else {
        magnitude = spec.isLong ? static_cast<uint32_t>(raw) : static_cast<uint16_t>(raw);
    }
    const unsigned base = (conv == 'x' || conv == 'X') ? 16 : 10;
    const char *digitChars = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[16];
    size_t n = 0;
    do {
        buf[sizeof buf - 1 - n++] = digitChars[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    std::string_view digits(buf + sizeof buf - n, n);
    if (spec.hasPrecision && spec.precision == 0 && digits == "0") {
        digits = {}; // a precision of 0 prints nothing for the value 0
    }
    const size_t zeros =
        spec.hasPrecision && spec.precision > digits.size() ? spec.precision - digits.size() : 0;
    std::string_view prefix;
    if (negative) {
        prefix = "-";
    } else if (spec.alternate && base == 16 && !digits.empty() && digits != "0") {
        prefix = conv == 'X' ? "0X" : "0x";
    }
    // With a precision, as in printf, the '0' flag gives way to it.
    Spec field = spec;
    if (spec.hasPrecision) {
        field.zero = false;
    }
    PutField(out, field, prefix, digits, zeros, true);
}

} // namespace

int16_t wsprintf_n(LPSTR lpszOut, size_t cbOut, LPCSTR lpszFormat, ...) {
    if (lpszOut == nullptr || cbOut == 0) {
        return 0;
    }
    Output out(lpszOut, cbOut);
    if (lpszFormat == nullptr) {
        return static_cast<int16_t>(out.Finish());
    }
    va_list args;
    va_start(args, lpszFormat);
    for (const char *p = lpszFormat; *p != '\0'; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        ++p;
        Spec spec;
        for (;; ++p) {
            if (*p == '-') {
                spec.left = true;
            } else if (*p == '0') {
                spec.zero = true;
            } else if (*p == '#') {
                spec.alternate = true;
            } else {
                break;
            }
        }
        spec.width = ReadNumber(p);
        if (*p == '.') {
            ++p;
            spec.hasPrecision = true;
            spec.precision = ReadNumber(p);
        }
        if (*p == 'l' || *p == 'L') {
            spec.isLong = true;
            ++p;
        } else if (*p == 'h') {
            ++p;
        }
        const char conv = *p;
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': PutNumber(out, spec, conv, va_arg(args, int)); break;
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int) & 0xFF);
            PutField(out, spec, {}, std::string_view(&c, 1), 0, false);
            break;
        }
        case 's': {
            const char *s = va_arg(args, const char *);
            if (s == nullptr) {
                s = "(null)";
            }
            const size_t len = spec.hasPrecision ? strnlen(s, spec.precision) : std::strlen(s);
            PutField(out, spec, {}, std::string_view(s, len), 0, false);
            break;
        }
        case '\0': --p; break; // a lone '%' at the end: nothing more to write
        default: out.Put(conv); break;
        }
    }
    va_end(args);
    const size_t len = out.Finish();
    return static_cast<int16_t>(len > INT16_MAX ? INT16_MAX : len);
}
