// checks_fuzz: arbitrary names, keys, search orders, descriptions and
// lengths through the library's checks, as callers pass them: each text in a
// heap block of its field's size, ended within it or not at all. Receives,
// creates and sends run against a real store in a temporary directory. The
// first byte picks the check; 0xFF separates the fields after it.
#include "tests/support/temp_dir.h"
#include "zovdq/names.h"
#include "zovdq/ops.h"
#include "zovdq/zovdq.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using zovdq::Status;

void check(bool ok) {
    if (!ok)
        std::abort();
}

// A text as a caller passes it in a field of `size` bytes: ended by a NUL
// when shorter, else exactly the field with no NUL.
std::unique_ptr<char[]> field(const std::string &bytes, std::size_t size) {
    auto text = std::make_unique<char[]>(size);
    std::size_t n = std::min(bytes.size(), size);
    std::memcpy(text.get(), bytes.data(), n);
    if (n < size)
        text[n] = '\0';
    return text;
}

bool nameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Return codes a check may give; never an internal fault.
void plausible(int16_t rc) {
    check(rc != ZOVDQ_RC_INTERNAL && rc != ZOVDQ_RC_NO_MEMORY && rc != ZOVDQ_RC_STORE_ERROR);
}

std::string home;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static TempDir dir; // removed at the process's end
    if (dir.path().empty())
        std::abort();
    home = dir.path().string();
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    check(zovdq::createQueue("KQ", "FUZZ", 64, 0, 0, 0, 0, "keyed", true, 4) == 0);
    check(zovdq::createQueue("Q", "FUZZ", 64, 0, 0, 0, 0, "plain", false, 0) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    std::vector<std::string> parts(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    parts.resize(std::max<std::size_t>(parts.size(), 3));
    switch (data[0] % 5) {
    case 0: {
        std::string name;
        Status st = zovdq::parseSystem(field(parts[0], zovdq::kSystemField).get(), name);
        check(st.ok() == (st.rc == 0));
        if (st.ok()) {
            check(!name.empty() && name.size() <= 19 && name[0] != '.');
            for (char c : name)
                check(nameChar(c) || c == '_' || c == '-' || c == '.');
        }
        break;
    }
    case 1: {
        zovdq::QueueName name;
        Status st = zovdq::parseQueue(field(parts[0], zovdq::kQueueField).get(), name);
        if (st.ok())
            for (const std::string &part : {name.library, name.name}) {
                check(!part.empty() && part.size() <= 10 && !(part[0] >= '0' && part[0] <= '9'));
                for (char c : part)
                    check(nameChar(c) || std::strchr("$#@_.", c));
            }
        break;
    }
    case 2: {
        // A keyed receive: the key and the search order checked, then the store.
        char buf[64], recKey[ZOVDQ_KEY_AREA_SIZE], sender[ZOVDQ_SENDER_INFO_SIZE];
        uint32_t length = sizeof buf;
        auto key = field(parts[0], zovdq::kKeyField);
        auto order = field(parts[1], zovdq::kOrderField + 1);
        int16_t rc = zovdq::receiveEntry({.queue = "KQ",
                                          .system = "FUZZ",
                                          .keyed = true,
                                          .key = key.get(),
                                          .searchOrder = order.get(),
                                          .sendId = 1,
                                          .data = buf,
                                          .recLength = &length,
                                          .recKey = recKey,
                                          .senderInfo = sender});
        plausible(rc);
        check(rc != 0 && (rc != ZOVDQ_RC_NO_ENTRY || length == 0));
        break;
    }
    case 3: {
        // A create: lengths and the description checked; a queue made is deleted.
        uint32_t max = 0;
        std::memcpy(&max, parts[0].data(), std::min<std::size_t>(parts[0].size(), 4));
        int16_t keyLength = parts[0].size() > 4 ? static_cast<int16_t>(parts[0][4]) : 0;
        auto description = field(parts[1], zovdq::kDescriptionField);
        int16_t rc = zovdq::createQueue("NEWQ", "FUZZ", max, 0, 0, 0, 0, description.get(),
                                        keyLength != 0, keyLength);
        plausible(rc);
        if (rc == 0)
            check(zovdq::deleteQueue("NEWQ", "FUZZ") == 0);
        break;
    }
    default: {
        // A send: the length against the queue's maximum; an entry sent is taken again.
        bool huge = !parts[0].empty() && parts[0][0] & 1;
        const std::string &entry = parts[1];
        uint32_t length = huge ? ZOVDQ_MAX_ENTRY_LIMIT + 1u + static_cast<uint8_t>(parts[0][0])
                               : static_cast<uint32_t>(entry.size());
        auto copy = std::make_unique<char[]>(entry.size() + 1);
        std::memcpy(copy.get(), entry.data(), entry.size());
        int16_t rc = zovdq::sendEntry(
            {.queue = "Q", .system = "FUZZ", .data = copy.get(), .length = length});
        plausible(rc);
        check(rc == 0 || huge || entry.size() > 64);
        if (rc == 0) {
            char buf[64], sender[ZOVDQ_SENDER_INFO_SIZE];
            uint32_t got = sizeof buf;
            check(zovdq::receiveEntry({.queue = "Q",
                                       .system = "FUZZ",
                                       .data = buf,
                                       .recLength = &got,
                                       .senderInfo = sender}) == 0);
            check(got == entry.size() && std::memcmp(buf, entry.data(), got) == 0);
        }
        break;
    }
    }
    return 0;
}
