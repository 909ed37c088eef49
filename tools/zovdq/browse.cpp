// browse.cpp: zovdq list and zovdq browse, over the library's extension
// functions ZOVDQ_LISTQUEUES and ZOVDQ_BROWSE.
#include "tools/zovdq/browse.h"

#include "tools/common/control_bytes.h"
#include "tools/zovdq/json_text.h"
#include "tools/zovdq/output.h"
#include "zovdq/zovdq.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace zovdq_tool {
namespace {

// Prints the queues of a host, or the entries of one queue, as a table, plain text or a JSON
// array. runList and runBrowse each hand the library a callback and a state object; the callback
// prints one item per call and counts it. The count picks the opening bracket or the comma, and
// afterwards tells the caller how to close the array. Both commands finish in ended, which turns a
// failed write into exit status 1.
const char *typeOf(int16_t sequence) {
    switch (sequence) {
    case ZOVDQ_SEQ_FIFO: return "FIFO";
    case ZOVDQ_SEQ_LIFO: return "LIFO";
    default: return "KEYED";
    }
}

// The value is an index into names, so 2 gives CHANGE. The range test keeps values outside 0 to 3
// from reading past the array.
const char *authorityOf(int16_t authority) {
    static const char *const names[] = {"EXCLUDE", "USE", "CHANGE", "ALL"};
    return authority >= 0 && authority <= 3 ? names[authority] : "?";
}

struct ListState {
    bool json = false;
    int count = 0;
};

// Prints one queue and returns 0 in every case. Write errors are not looked at here; they stay on
// the stream until ended asks for them.
int listOne(void *context, const ZOVDQ_QUEUEINFO *q) {
    auto &state = *static_cast<ListState *>(context);
    const std::string name = std::string(q->library) + "/" + q->name;
    if (state.json) {
        // The first queue opens the array and each later one brings the comma before it. The
        // jsonText values stand without quotes in the format, unlike the fixed names from typeOf
        // and authorityOf.
        std::printf("%s{\"library\":%s,\"name\":%s,\"type\":\"%s\",\"max_length\":%u,"
                    "\"key_length\":%d,\"force\":%s,\"sender_id\":%s,\"authority\":\"%s\","
                    "\"owner\":%s,\"description\":%s,\"entries\":%u}",
                    state.count > 0 ? ",\n " : "[", jsonText(q->library).c_str(),
                    jsonText(q->name).c_str(), typeOf(q->sequence), q->maxLength, q->keyLength,
                    q->force ? "true" : "false", q->sendId ? "true" : "false",
                    authorityOf(q->authority), jsonText(q->owner).c_str(),
                    jsonText(q->description).c_str(), q->entries);
    } else {
        // The heading waits for the first queue, so an empty list shows only runList's message.
        if (state.count == 0)
            std::printf("%-21s %-5s %7s %6s %5s %6s %-7s %10s %-10s %s\n", "QUEUE", "TYPE",
                        "MAXLEN", "KEYLEN", "FORCE", "SENDID", "AUTH", "ENTRIES", "OWNER",
                        "DESCRIPTION");
        // Names, owners and descriptions come from the host, where another
        // role may have put any bytes in them: none reaches the terminal raw.
        std::printf("%-21s %-5s %7u %6d %5d %6d %-7s %10u %-10s %s\n",
                    tools::Escape_Controls(name).c_str(), typeOf(q->sequence), q->maxLength,
                    q->keyLength, q->force, q->sendId, authorityOf(q->authority), q->entries,
                    tools::Escape_Controls(q->owner).c_str(),
                    tools::Escape_Controls(q->description).c_str());
    }
    // Raised after printing, so 0 marks the first queue above.
    ++state.count;
    return 0;
}

// failed carries a write error out of the callback to runBrowse, which makes it the exit status.
struct BrowseState {
    const BrowseArgs *args = nullptr;
    bool terminal = false; // standard output is a terminal
    int count = 0;
    bool failed = false;
};

std::string hexOf(const char *data, uint32_t length) {
    std::string out;
    // Room for two digits and the terminating null that snprintf writes.
    char two[3];
    for (uint32_t i = 0; i < length; ++i) {
        // Without the cast a byte such as 0xe9 could be a negative char and widen to ffffffe9, of
        // which only the first two digits would fit.
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(data[i]));
        out += two;
    }
    return out;
}

// Prints one entry. Returns 1 after a failed write of the data and 0 otherwise.
int browseOne(void *context, const ZOVDQ_ENTRYINFO *e) {
    auto &state = *static_cast<BrowseState *>(context);
    const char *data = static_cast<const char *>(e->data);
    // Built with its length, so null bytes within the key are kept.
    const std::string key(e->key, e->keyLength);
    // A negative time means that none is known; the empty text becomes null in JSON and "(not
    // known)" in the plain form.
    const std::string sent = e->sentAt >= 0 ? utcTime(e->sentAt) : "";
    const char *s = e->senderInfo;
    // Raised before printing, unlike in listOne, so positions start at 1 and the first entry is
    // the one where count is 1.
    ++state.count;
    if (state.args->json) {
        // The sender is cut by fixed offsets: job at 0, user at 10, number at 20 and profile at
        // 26, 36 bytes in all. Explicit lengths are needed, as the fields follow one another
        // directly.
        std::string sender = "null";
        if (e->hasSender)
            sender = "{\"job\":" + jsonText(std::string(s, 10)) +
                     ",\"user\":" + jsonText(std::string(s + 10, 10)) +
                     ",\"number\":" + jsonText(std::string(s + 20, 6)) +
                     ",\"profile\":" + jsonText(std::string(s + 26, 10)) + "}";
        std::printf("%s{\"position\":%d,\"length\":%u,\"key\":%s,\"sent\":%s,\"sender\":%s,"
                    "\"as_host\":%s,\"data\":%s%s}",
                    state.count > 1 ? ",\n " : "[", state.count, e->length, jsonText(key).c_str(),
                    sent.empty() ? "null" : ("\"" + sent + "\"").c_str(), sender.c_str(),
                    e->asHost ? "true" : "false", jsonText(std::string(data, e->length)).c_str(),
                    state.args->hex ? (",\"hex\":\"" + hexOf(data, e->length) + "\"").c_str() : "");
        return 0;
    }
    std::printf("Entry %d: length %u", state.count, e->length);
    if (e->keyLength > 0)
        std::printf(", key %s", tools::Escape_Controls(key).c_str());
    std::printf(", sent %s%s\n", sent.empty() ? "(not known)" : sent.c_str(),
                e->asHost ? ", as the host holds it (no conversion)" : "");
    if (e->hasSender) {
        auto field = [&](int at, int width) {
            return tools::Escape_Controls(std::string(s + at, width));
        };
        std::printf("Job Name = %s  User Name = %s  Job Number = %s  User Profile = %s\n",
                    field(0, 10).c_str(), field(10, 10).c_str(), field(20, 6).c_str(),
                    field(26, 10).c_str());
    }
    bool ok;
    // The hex form is chosen first, on a terminal or not. Otherwise a terminal gets escaped text,
    // while a file or pipe gets the entry's bytes unchanged and a newline after them.
    if (state.args->hex) {
        ok = writeHex(stdout, data, e->length);
    } else if (state.terminal) {
        // What a terminal shows is read by a person: no byte of an entry
        // drives it.
        const std::string shown = tools::Escape_Controls(std::string_view(data, e->length));
        ok = writeRaw(stdout, shown.data(), shown.size()) && std::fputc('\n', stdout) != EOF;
    } else {
        ok = writeRaw(stdout, data, e->length) && std::fputc('\n', stdout) != EOF;
    }
    if (!ok) {
        state.failed = true;
        return 1;
    }
    return 0;
}

// Output is buffered, so a full disk may show only at the flush. ferror also catches failures of
// earlier printf calls whose results nobody checked, and ok those that a callback saw.
int ended(bool ok) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !ok) {
        std::fprintf(stderr, "zovdq: standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int runList(const std::string &system, bool json) {
    ListState state;
    state.json = json;
    // The array opens with its first element, so that a failed request
    // leaves nothing on standard output.
    const int16_t rc = ZOVDQ_LISTQUEUES(0, system.c_str(), listOne, &state);
    if (rc != 0)
        return reportFailure(system, rc);
    // With no queue the callback did not run and nothing opened the array, so both brackets are
    // written here.
    if (json)
        std::fputs(state.count == 0 ? "[]\n" : "]\n", stdout);
    else if (state.count == 0)
        std::printf("No data queues on %s that the user profile may query.\n",
                    tools::Escape_Controls(system).c_str());
    return ended(true);
}

int runBrowse(const std::string &system, const std::string &queue, const BrowseArgs &args) {
    BrowseState state;
    state.args = &args;
    state.terminal = isatty(STDOUT_FILENO) != 0;
    const int16_t rc =
        ZOVDQ_BROWSE(0, queue.c_str(), system.c_str(), args.key ? args.key->c_str() : nullptr,
                     args.order.c_str(), args.limit.value_or(0), browseOne, &state);
    if (rc != 0)
        return reportFailure(system, rc);
    if (args.json)
        std::fputs(state.count == 0 ? "[]\n" : "]\n", stdout);
    // Reached only when the request itself succeeded; a return code from the library is reported
    // ahead of a failed write.
    return ended(!state.failed);
}

} // namespace zovdq_tool
