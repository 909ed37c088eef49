// bounded_text.cpp: a terminated copy of a field bounded to its size.
#include "requests/bounded_text.h"

#include <cstring>

char *Bounded_Text(char *out, size_t outSize, const char *src, size_t field) {
    if (outSize == 0)
        return out;
    size_t n = 0;
    if (src) {
        size_t limit = field < outSize - 1 ? field : outSize - 1;
        const void *nul = memchr(src, '\0', limit);
        n = nul ? (size_t)((const char *)nul - src) : limit;
        memcpy(out, src, n);
    }
    out[n] = '\0';
    return out;
}
