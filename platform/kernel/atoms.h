// atoms.h: the global atom table beyond the Windows calls.
//
// For the layer's own use, e.g. a transport that turns names arriving from
// another process into atoms of this one. Names are Windows-1252 bytes.
#pragma once

#include "platform/win16.h"

#include <string>
#include <string_view>

namespace win16 {

// The longest atom name, in bytes.
inline constexpr size_t kMaxAtomName = 255;

// Adds (or counts once more) the atom of a name that need not be
// NUL-terminated: the name ends at its first NUL and is cut to kMaxAtomName
// bytes. "#nnn" gives the integer atom nnn, as GlobalAddAtom does. Returns 0
// for an empty name or when the table is full.
ATOM AddAtomName(std::string_view name);

// The name of an atom ("#nnn" for an integer atom); empty if there is none.
std::string AtomName(ATOM atom);

} // namespace win16
