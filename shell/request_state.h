// request_state.h: the request state moved to state/request_state.h; this
// forward keeps the includes of code above the shell (tools/) building.
#pragma once

#include "state/request_state.h"
