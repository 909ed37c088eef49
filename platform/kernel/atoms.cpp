// atoms.cpp: global atoms.
//
// String atoms take the values 0xC000-0xFFFF; each keeps the name as first
// added and a reference count, and names compare without regard to case
// (the case rules of Windows-1252). Integer atoms, 1-0xBFFF, are given as
// MAKEINTATOM values or as "#nnn"; they need no table and are not counted.
#include "platform/kernel/atoms.h"

#include "platform/kernel/ansi_case.h"
#include "platform/testhooks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr ATOM kFirstStringAtom = 0xC000;
constexpr size_t kStringAtoms = 0x10000 - kFirstStringAtom;

struct Entry {
    std::string name;
    unsigned long refs = 0; // 0: the slot is free
};

struct AtomTable {
    std::mutex mutex;
    std::vector<Entry> entries = std::vector<Entry>(kStringAtoms);
    std::unordered_map<std::string, ATOM> byKey; // folded name -> atom
    size_t next = 0;
};

// Never destroyed, so static destructors elsewhere may still delete atoms.
AtomTable &Table() {
    static AtomTable *table = new AtomTable;
    return *table;
}

std::string Fold(std::string_view name) {
    std::string key(name);
    for (char &c : key) {
        c = static_cast<char>(win16::AnsiCharLower(static_cast<unsigned char>(c)));
    }
    return key;
}

// "#nnn" with decimal digits only. Returns the value (possibly out of the
// integer atom range), or -1 if the name is not of that form.
long IntegerAtomName(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') {
        return -1;
    }
    long value = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = std::min(value * 10 + (c - '0'), 0x10000L); // beyond every atom
    }
    return value;
}

bool IsIntegerAtom(ATOM atom) {
    return atom != 0 && atom < kFirstStringAtom;
}

// The name a call passes: a MAKEINTATOM value is an integer atom, anything
// else a NUL-terminated string. `integer` receives the integer atom (0 if the
// value is not a valid one), and the result is false for an integer form.
bool StringArgument(LPCSTR arg, std::string_view &name, ATOM &integer) {
    integer = 0;
    const auto raw = reinterpret_cast<uintptr_t>(arg);
    if ((raw >> 16) == 0) {
        integer = IsIntegerAtom(static_cast<ATOM>(raw)) ? static_cast<ATOM>(raw) : 0;
        return false;
    }
    name = std::string_view(arg, strnlen(arg, win16::kMaxAtomName + 1));
    const long value = IntegerAtomName(name);
    if (value >= 0) {
        integer = value > 0 && value < kFirstStringAtom ? static_cast<ATOM>(value) : 0;
        return false;
    }
    return true;
}

ATOM Add(std::string_view name) {
    if (name.empty() || name.size() > win16::kMaxAtomName) {
        return 0;
    }
    AtomTable &t = Table();
    std::lock_guard lock(t.mutex);
    std::string key = Fold(name);
    if (auto it = t.byKey.find(key); it != t.byKey.end()) {
        ++t.entries[it->second - kFirstStringAtom].refs;
        return it->second;
    }
    for (size_t tries = 0; tries < kStringAtoms; ++tries) {
        const size_t slot = t.next;
        t.next = (t.next + 1) % kStringAtoms;
        if (t.entries[slot].refs == 0) {
            t.entries[slot] = Entry{std::string(name), 1};
            const auto atom = static_cast<ATOM>(kFirstStringAtom + slot);
            t.byKey.emplace(std::move(key), atom);
            return atom;
        }
    }
    return 0;
}

ATOM Find(std::string_view name) {
    if (name.empty() || name.size() > win16::kMaxAtomName) {
        return 0;
    }
    AtomTable &t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.byKey.find(Fold(name));
    return it == t.byKey.end() ? 0 : it->second;
}

} // namespace

namespace win16test {

size_t AtomReferencesInUse() {
    AtomTable &t = Table();
    std::lock_guard lock(t.mutex);
    size_t refs = 0;
    for (const Entry &e : t.entries)
        refs += e.refs;
    return refs;
}

} // namespace win16test

namespace win16 {

ATOM AddAtomName(std::string_view name) {
    name = name.substr(0, std::min(name.find('\0'), kMaxAtomName));
    const long value = IntegerAtomName(name);
    if (value >= 0) {
        return value > 0 && value < kFirstStringAtom ? static_cast<ATOM>(value) : 0;
    }
    return Add(name);
}

std::string AtomName(ATOM atom) {
    if (IsIntegerAtom(atom)) {
        return "#" + std::to_string(atom);
    }
    if (atom < kFirstStringAtom) {
        return {};
    }
    AtomTable &t = Table();
    std::lock_guard lock(t.mutex);
    const Entry &e = t.entries[atom - kFirstStringAtom];
    return e.refs == 0 ? std::string() : e.name;
}

} // namespace win16

ATOM GlobalAddAtom(LPCSTR lpszString) {
    if (lpszString == nullptr) {
        return 0;
    }
    std::string_view name;
    ATOM integer = 0;
    if (!StringArgument(lpszString, name, integer)) {
        return integer;
    }
    return Add(name);
}

ATOM GlobalFindAtom(LPCSTR lpszString) {
    if (lpszString == nullptr) {
        return 0;
    }
    std::string_view name;
    ATOM integer = 0;
    if (!StringArgument(lpszString, name, integer)) {
        return integer;
    }
    return Find(name);
}

ATOM GlobalDeleteAtom(ATOM atom) {
    if (IsIntegerAtom(atom)) {
        return 0;
    }
    if (atom < kFirstStringAtom) {
        return atom;
    }
    AtomTable &t = Table();
    std::lock_guard lock(t.mutex);
    Entry &e = t.entries[atom - kFirstStringAtom];
    if (e.refs == 0) {
        return atom;
    }
    if (--e.refs == 0) {
        t.byKey.erase(Fold(e.name));
        e.name.clear();
    }
    return 0;
}

UINT GlobalGetAtomName(ATOM atom, LPSTR lpszBuffer, int16_t cbBuffer) {
    if (lpszBuffer == nullptr || cbBuffer <= 0) {
        return 0;
    }
    const std::string name = win16::AtomName(atom);
    const size_t n = std::min(name.size(), static_cast<size_t>(cbBuffer - 1));
    std::memcpy(lpszBuffer, name.data(), n);
    lpszBuffer[n] = '\0';
    return static_cast<UINT>(n);
}
