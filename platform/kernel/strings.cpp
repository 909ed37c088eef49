// strings.cpp: the string helpers of the API over NUL-terminated ANSI text.
//
// Null pointers are tolerated: they read as the empty string and nothing is
// written through them.
#include "platform/kernel/ansi_case.h"

#include "platform/win16.h"

#include <cstdint>
#include <cstring>

namespace {

// AnsiUpper and AnsiLower take a single character in the low byte of the
// pointer when its high word is zero, and return the converted character so.
bool IsSingleCharacter(LPCSTR p) {
    return (reinterpret_cast<uintptr_t>(p) >> 16) == 0;
}

LPSTR ConvertCase(LPSTR lpsz, unsigned char (*convert)(unsigned char)) {
    if (IsSingleCharacter(lpsz)) {
        const auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(lpsz) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(convert(c)));
    }
    for (char *p = lpsz; *p != '\0'; ++p) {
        *p = static_cast<char>(convert(static_cast<unsigned char>(*p)));
    }
    return lpsz;
}

int16_t Sign(int v) {
    return static_cast<int16_t>(v < 0 ? -1 : (v > 0 ? 1 : 0));
}

} // namespace

int16_t lstrlen(LPCSTR lpszString) {
    if (lpszString == nullptr) {
        return 0;
    }
    // The length is a signed 16-bit count; a longer text reports the most it can.
    const size_t n = strnlen(lpszString, INT16_MAX);
    return static_cast<int16_t>(n);
}

LPSTR lstrcpy(LPSTR lpszString1, LPCSTR lpszString2) {
    if (lpszString1 == nullptr) {
        return nullptr;
    }
    if (lpszString2 == nullptr) {
        *lpszString1 = '\0';
        return lpszString1;
    }
    std::memmove(lpszString1, lpszString2, std::strlen(lpszString2) + 1);
    return lpszString1;
}

LPSTR lstrcpyn(LPSTR lpszString1, LPCSTR lpszString2, int16_t cChars) {
    if (lpszString1 == nullptr || cChars <= 0) {
        return lpszString1;
    }
    const size_t room = static_cast<size_t>(cChars) - 1;
    const size_t n = lpszString2 == nullptr ? 0 : strnlen(lpszString2, room);
    if (n > 0) {
        std::memmove(lpszString1, lpszString2, n);
    }
    lpszString1[n] = '\0';
    return lpszString1;
}

LPSTR lstrcat(LPSTR lpszString1, LPCSTR lpszString2) {
    if (lpszString1 == nullptr) {
        return nullptr;
    }
    if (lpszString2 != nullptr) {
        std::memmove(lpszString1 + std::strlen(lpszString1), lpszString2,
                     std::strlen(lpszString2) + 1);
    }
    return lpszString1;
}

int16_t lstrcmp(LPCSTR lpszString1, LPCSTR lpszString2) {
    const auto *a = reinterpret_cast<const unsigned char *>(lpszString1 ? lpszString1 : "");
    const auto *b = reinterpret_cast<const unsigned char *>(lpszString2 ? lpszString2 : "");
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return Sign(static_cast<int>(*a) - static_cast<int>(*b));
}

int16_t lstrcmpi(LPCSTR lpszString1, LPCSTR lpszString2) {
    const auto *a = reinterpret_cast<const unsigned char *>(lpszString1 ? lpszString1 : "");
    const auto *b = reinterpret_cast<const unsigned char *>(lpszString2 ? lpszString2 : "");
    for (;; ++a, ++b) {
        const unsigned char ca = win16::AnsiCharLower(*a);
        const unsigned char cb = win16::AnsiCharLower(*b);
        if (ca != cb || ca == 0) {
            return Sign(static_cast<int>(ca) - static_cast<int>(cb));
        }
    }
}

LPSTR AnsiNext(LPCSTR lpchCurrentChar) {
    if (lpchCurrentChar == nullptr) {
        return nullptr;
    }
    // One byte is one character in 1252; the terminator is never passed.
    return const_cast<LPSTR>(*lpchCurrentChar == '\0' ? lpchCurrentChar : lpchCurrentChar + 1);
}

LPSTR AnsiPrev(LPCSTR lpchStart, LPCSTR lpchCurrentChar) {
    if (lpchCurrentChar == nullptr || lpchStart == nullptr) {
        return const_cast<LPSTR>(lpchCurrentChar);
    }
    return const_cast<LPSTR>(lpchCurrentChar > lpchStart ? lpchCurrentChar - 1 : lpchStart);
}

LPSTR AnsiUpper(LPSTR lpsz) {
    if (lpsz == nullptr) {
        return nullptr;
    }
    return ConvertCase(lpsz, win16::AnsiCharUpper);
}

LPSTR AnsiLower(LPSTR lpsz) {
    if (lpsz == nullptr) {
        return nullptr;
    }
    return ConvertCase(lpsz, win16::AnsiCharLower);
}
