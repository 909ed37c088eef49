// request_state.cpp: the program's shared state with its initial values, and
// the reset to them, both made from the one list in request_state.def.
#include "state/request_state.h"

#include <cstring>

#define STATE_VALUE(type, name, initial) type name = initial;
#define STATE_TEXT(name, capacity) char name[capacity] = {};
#define STATE_TEXT_INIT(name, capacity, initial) char name[capacity] = initial;
#include "state/request_state.def"
#undef STATE_VALUE
#undef STATE_TEXT
#undef STATE_TEXT_INIT

void ResetRequestState() {
#define STATE_VALUE(type, name, initial) name = initial;
#define STATE_TEXT(name, capacity) std::memset(name, 0, sizeof name);
#define STATE_TEXT_INIT(name, capacity, initial)                                                   \
    std::memset(name, 0, sizeof name);                                                             \
    std::strcpy(name, initial);
#include "state/request_state.def"
#undef STATE_VALUE
#undef STATE_TEXT
#undef STATE_TEXT_INIT
}
