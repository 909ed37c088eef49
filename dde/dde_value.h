// dde_value.h: the value of the data block received last.
#pragma once

#include "platform/win16.h"

#include <cstddef>

struct Dde_Value {
    const BYTE *bytes = nullptr; // null when there is no usable block
    size_t size = 0;             // bytes from the value's start to the block's end
    WORD flags = 0;              // the DDEDATA flags word
};

// The value of hDdeData, locked at lpDdeData.
Dde_Value Received_Value();

// Whether hDdeData came from another process: a copy that is the program's.
bool Data_Is_Own_Copy();
