// dde_data.cpp: the data block of a WM_DDE_DATA message and its value.
//
// A block holds the flags word and cfFormat (4 bytes), then the value. The
// value is read within the block only: text ends at its first NUL or at the
// block's end, whichever comes first.
#include "dde/dde.h"

#include "dde/dde_bits.h"
#include "dde/dde_value.h"
#include "state/request_state.h"

#include <cstring>

namespace {
const DWORD DATA_HEADER = 4;
bool ownCopy = false;
} // namespace

void Data_Received_From(HWND from) {
    // The layer's windows of other processes are no windows of this one.
    ownCopy = !IsWindow(from);
}

bool Data_Is_Own_Copy() {
    return ownCopy;
}

Dde_Value Received_Value() {
    if (!lpDdeData)
        return {};
    const DWORD size = GlobalSize(hDdeData);
    if (size < DATA_HEADER)
        return {};
    const BYTE *block = reinterpret_cast<const BYTE *>(lpDdeData);
    return {block + DATA_HEADER, size - DATA_HEADER, Get_Word(block)};
}

BOOL Data_Block_Usable() {
    return Received_Value().bytes != nullptr;
}

void Copy_Data_To_Buffer() {
    const Dde_Value value = Received_Value();
    if (!value.bytes || !Buf)
        return;
    size_t length = strnlen(reinterpret_cast<const char *>(value.bytes), value.size);
    if (length > buf_size)
        length = buf_size;
    std::memcpy(Buf, value.bytes, length);
}
