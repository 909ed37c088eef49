// ebcdic.cpp: byte tables for Windows-1252 <-> IBM037, built once with iconv.
// Both code pages have one byte per character, so a table lookup converts
// and a conversion never changes a length.
#include "zovdq/ebcdic.h"

#include <array>
#include <iconv.h>
#include <mutex>

namespace zovdq {
namespace {

struct Table {
    std::array<unsigned char, 256> to{};
    std::array<bool, 256> mapped{};
};

void build(Table &table, const char *toCode, const char *fromCode) {
    iconv_t cd = iconv_open(toCode, fromCode);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b), out = 0;
        char *ip = &in, *op = &out;
        std::size_t il = 1, ol = 1;
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && ol == 0) {
            table.to[b] = static_cast<unsigned char>(out);
            table.mapped[b] = true;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
}

const Table &ansiToEbcdic() {
    static Table table;
    static std::once_flag once;
    std::call_once(once, [] { build(table, "IBM037", "WINDOWS-1252"); });
    return table;
}

const Table &ebcdicToAnsi() {
    static Table table;
    static std::once_flag once;
    std::call_once(once, [] { build(table, "WINDOWS-1252", "IBM037"); });
    return table;
}

bool convert(const Table &table, std::string &bytes) {
    for (char c : bytes)
        if (!table.mapped[static_cast<unsigned char>(c)])
            return false;
    for (char &c : bytes)
        c = static_cast<char>(table.to[static_cast<unsigned char>(c)]);
    return true;
}

} // namespace

bool toEbcdic(std::string &bytes) {
    return convert(ansiToEbcdic(), bytes);
}
bool fromEbcdic(std::string &bytes) {
    return convert(ebcdicToAnsi(), bytes);
}

} // namespace zovdq
