// requests.cpp: one library request per subcommand of the zovdq tool.
#include "tools/zovdq/requests.h"

#include "tools/common/control_bytes.h"
#include "tools/zovdq/json_answer.h"
#include "tools/zovdq/json_text.h"
#include "tools/zovdq/output.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace zovdq_tool {
namespace {

// The exit status of a request that returned rc; with --json a request
// that succeeded answers with its code and message.
int result(const std::string &system, int16_t rc) {
    if (rc != 0)
        return reportFailure(system, rc);
    if (jsonAnswers())
        writeAnswer(system, rc);
    return 0;
}

// Reads the input, but no more than one byte past the longest entry that
// any queue takes: a longer input is refused without holding all of it.
// It reads the descriptor itself, so that the first read that returns
// nothing ends the entry: on a terminal, one Ctrl-D at the start of a line
// (a buffered stream would read on after it and need a second).
bool readEntry(int fd, std::string &out) {
    char buf[65536];
    while (out.size() <= ZOVDQ_MAX_ENTRY_LIMIT) {
        const ssize_t n =
            read(fd, buf, std::min(sizeof buf, ZOVDQ_MAX_ENTRY_LIMIT + 1 - out.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

int runCreate(const std::string &system, const std::string &queue, const CreateArgs &args) {
    int16_t rc;
    // Tests whether a key length was given, not its value, so a given 0 still goes to the keyed
    // request. That request takes no sequence, so args.lifo plays no part in it.
    if (args.keyLength)
        rc = ZOVDQ_CREATEKEYED(0, queue.c_str(), system.c_str(), args.maxLength, args.force,
                               args.authority, args.sender, args.description.c_str(),
                               *args.keyLength);
    else
        rc = ZOVDQ_CREATE(0, queue.c_str(), system.c_str(), args.maxLength,
                          args.lifo ? ZOVDQ_SEQ_LIFO : ZOVDQ_SEQ_FIFO, args.force, args.authority,
                          args.sender, args.description.c_str());
    return result(system, rc);
}

int runClear(const std::string &system, const std::string &queue) {
    return result(system, ZOVDQ_CLEAR(0, queue.c_str(), system.c_str()));
}

int runDelete(const std::string &system, const std::string &queue) {
    return result(system, ZOVDQ_DELETE(0, queue.c_str(), system.c_str()));
}

int runQuery(const std::string &system, const std::string &queue) {
    uint32_t maxLength = 0;
    int16_t sequence = 0, force = 0, sendId = 0, keyLength = 0;
    char description[ZOVDQ_DESCRIPTION_AREA_SIZE] = {};
    int16_t rc = ZOVDQ_QUERY(0, queue.c_str(), system.c_str(), &maxLength, &sequence, &force,
                             &sendId, description, &keyLength);
    if (rc != 0)
        return reportFailure(system, rc);
    if (jsonAnswers()) {
        static const char *const types[] = {"FIFO", "LIFO", "KEYED"};
        char members[512];
        std::snprintf(members, sizeof members,
                      "\"max_length\":%u,\"type\":\"%s\",\"sequence\":%d,\"force\":%s,"
                      "\"sender_id\":%s,\"description\":%s,\"key_length\":%d",
                      maxLength, sequence >= 0 && sequence <= 2 ? types[sequence] : "?", sequence,
                      force ? "true" : "false", sendId ? "true" : "false",
                      jsonText(description).c_str(), keyLength);
        writeAnswer(system, rc, members);
        return 0;
    }
    std::printf("Maximum Length = %u\nSequence = %d\nForce = %d\nSendId = %d\n"
                "Description = %s\nKey Length = %d\n",
                maxLength, sequence, force, sendId, tools::Escape_Controls(description).c_str(),
                keyLength);
    return 0;
}

int runSend(const std::string &system, const std::string &queue, const SendArgs &args) {
    std::string data;
    if (args.data) {
        data = *args.data;
    } else if (args.file) {
        const int in = open(args.file->c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0 || !readEntry(in, data)) {
            std::fprintf(stderr, "zovdq: %s: %s\n", args.file->c_str(), std::strerror(errno));
            if (in >= 0)
                close(in);
            return 1;
        }
        close(in);
    } else if (!readEntry(STDIN_FILENO, data)) {
        std::fprintf(stderr, "zovdq: standard input: %s\n", std::strerror(errno));
        return 1;
    }
    if (data.size() > ZOVDQ_MAX_ENTRY_LIMIT) {
        std::fprintf(stderr,
                     "zovdq: the entry is longer than %u bytes, which no data queue takes\n",
                     ZOVDQ_MAX_ENTRY_LIMIT);
        return 1;
    }
    auto length = static_cast<uint32_t>(data.size());
    const char *key = args.key ? args.key->c_str() : nullptr;
    int16_t rc;
    if (args.put) {
        rc = key ? ZOVDQ_PUTKEYED(0, queue.c_str(), system.c_str(), data.data(), length, key)
                 : ZOVDQ_PUT(0, queue.c_str(), system.c_str(), data.data(), length);
        // A put's error comes with the next call: ending the conversation collects it.
        if (rc == 0)
            rc = ZOVDQ_STOP(0, system.c_str());
    } else {
        rc = key ? ZOVDQ_SENDKEYED(0, queue.c_str(), system.c_str(), data.data(), length, key)
                 : ZOVDQ_SEND(0, queue.c_str(), system.c_str(), data.data(), length);
    }
    if (rc == 0 && jsonAnswers()) {
        writeAnswer(system, rc, "\"length\":" + std::to_string(length));
        return 0;
    }
    return result(system, rc);
}

int runLevel() {
    int16_t level = 0;
    int16_t rc = ZOVDQ_GETCAPABILITY(0, &level);
    if (rc != 0) {
        std::fprintf(stderr, "zovdq: return code %d\n", rc);
        if (jsonAnswers())
            writeAnswer("", rc);
        return kExitFailed;
    }
    if (jsonAnswers())
        writeAnswer("", rc, "\"level\":" + std::to_string(level));
    else
        std::printf("Functional Level = %d\n", level);
    return 0;
}

int runSetMode(const std::string &system, uint32_t mode) {
    // It only prepares the request that follows, which answers.
    const int16_t rc = ZOVDQ_SETMODE(0, system.c_str(), mode);
    return rc == 0 ? 0 : reportFailure(system, rc);
}

} // namespace zovdq_tool
