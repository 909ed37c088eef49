// dde_wire_fuzz.cpp: arbitrary bytes as the packed halves of a post from
// another process, unpacked and made into atoms and blocks as the transport
// makes them, then released: nothing may be read out of bounds, a block must
// hold exactly what arrived, a name must be cut to the atom limit, and
// releasing must give back every byte.
#include "platform/kernel/atoms.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/dde_wire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace win16u::dde;
    const std::string_view packed(reinterpret_cast<const char *>(data), size);
    WireHalf lo, hi;
    if (!UnpackHalves(packed, lo, hi))
        return 0;
    Check(PackHalves(lo, hi) == packed);
    const size_t before = win16::GlobalBytesInUse();
    for (const WireHalf *h : {&lo, &hi}) {
        uint16_t made = 0;
        std::string why;
        if (!DecodeHalf(*h, made, why)) {
            Check(!why.empty() && made == 0);
            continue;
        }
        if ((h->kind == Half::Block || h->kind == Half::ReturnedBlock) && made != 0) {
            Check(GlobalSize(made) == h->bytes.size());
            const void *p = GlobalLock(made);
            Check(p != nullptr && std::memcmp(p, h->bytes.data(), h->bytes.size()) == 0);
            GlobalUnlock(made);
        }
        if (h->kind == Half::Atom && made != 0)
            Check(win16::AtomName(made).size() <= kMaxWireName);
        ReleaseDecoded(h->kind, made);
    }
    Check(win16::GlobalBytesInUse() == before);
    return 0;
}
