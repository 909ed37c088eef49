// ansi_case.cpp: case mapping of Windows-1252.
#include "platform/kernel/ansi_case.h"

namespace win16 {

unsigned char AnsiCharUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 0x20);
    }
    // 0xFF must stay outside this range: less 0x20 it would become 0xDF, which is ß.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<unsigned char>(c - 0x20);
    }
    // These pairs lie 0x10 apart, and ÿ lies 0x60 from Ÿ, so the fixed offset cannot serve.
    switch (c) {
    case 0x9A: return 0x8A; // š -> Š
    case 0x9C: return 0x8C; // œ -> Œ
    case 0x9E: return 0x8E; // ž -> Ž
    case 0xFF: return 0x9F; // ÿ -> Ÿ
    default: return c;
    }
}

unsigned char AnsiCharLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned char>(c + 0x20);
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<unsigned char>(c + 0x20);
    }
    // Atom keys are folded through here; a pair missing would give names differing only in case
    // separate atoms.
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

} // namespace win16
