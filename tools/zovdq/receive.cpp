// receive.cpp: zovdq receive, one entry or (--all) every entry of a queue,
// to standard output, a file, or one file each in a directory.
//
// A taken entry cannot be put back, so where it goes is made ready before
// each take: standard output must be writable, an output file is claimed
// (or, with --force, a temporary file beside it made). A write that fails
// after the take says so, with the entry's length.
#include "tools/zovdq/json_answer.h"
#include "tools/zovdq/output.h"
#include "tools/zovdq/output_file.h"
#include "tools/zovdq/requests.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zovdq_tool {
namespace {

enum class Target { Stdout, File, Directory };

Target targetOf(const ReceiveArgs &args) {
    if (!args.out) {
        return Target::Stdout;
    }
    struct stat st {};
    if (args.out->back() == '/' || (stat(args.out->c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        return Target::Directory;
    }
    return Target::File;
}

// The file of entry `number` in the directory.
std::string entryFile(const std::string &dir, unsigned long long number) {
    char name[32];
    std::snprintf(name, sizeof name, "%06llu", number);
    return dir + (dir.back() == '/' ? "" : "/") + name;
}

struct Entry {
    std::vector<char> data;
    uint32_t length = 0;
    char sender[ZOVDQ_SENDER_INFO_SIZE];
    char key[ZOVDQ_KEY_AREA_SIZE] = {};
};

int16_t take(const std::string &system, const std::string &queue, const ReceiveArgs &args,
             Entry &e) {
    // No entry is longer than the largest maximum entry length, so more room
    // than that changes nothing; it is not allocated.
    e.length = std::min<uint32_t>(args.room, ZOVDQ_MAX_ENTRY_LIMIT);
    e.data.resize(e.length > 0 ? e.length : 1);
    std::memset(e.sender, ' ', sizeof e.sender);
    const int16_t sendId = args.sender ? ZOVDQ_SENDID_YES : ZOVDQ_SENDID_NO;
    if (args.key)
        return ZOVDQ_RECEIVEKEYED(0, queue.c_str(), system.c_str(), args.wait, args.key->c_str(),
                                  args.order.c_str(), sendId, e.data.data(), &e.length, e.key,
                                  e.sender);
    return ZOVDQ_RECEIVE(0, queue.c_str(), system.c_str(), args.wait, sendId, e.data.data(),
                         &e.length, e.sender);
}

// Writes the entry; with --all to a stream of several, each is followed by a
// line feed (a hex dump by an empty line).
bool writeEntry(std::FILE *out, const ReceiveArgs &args, const Entry &e, bool separate) {
    bool ok =
        args.hex ? writeHex(out, e.data.data(), e.length) : writeRaw(out, e.data.data(), e.length);
    if (ok && separate) {
        ok = std::fputc('\n', out) != EOF && std::fflush(out) == 0;
    }
    return ok;
}

int notReady(const std::string &where, const std::string &why) {
    std::fprintf(stderr, "zovdq: %s: %s; no entry was taken\n", where.c_str(), why.c_str());
    return 1;
}

int notWritten(const std::string &where, const std::string &why, uint32_t length) {
    std::fprintf(stderr,
                 "zovdq: %s: %s; the entry was taken from the queue (%u bytes) but not "
                 "written out\n",
                 where.c_str(), why.c_str(), length);
    return 1;
}

} // namespace

int runReceive(const std::string &system, const std::string &queue, const ReceiveArgs &args) {
    const Target target = targetOf(args);
    if (jsonAnswers() && target != Target::Stdout) {
        std::fprintf(stderr, "zovdq: --json answers on standard output: not with --out\n");
        return kExitUsage;
    }
    if (target == Target::Directory && !args.all) {
        std::fprintf(stderr, "zovdq: --out %s is a directory: one file per entry needs --all\n",
                     args.out->c_str());
        return kExitUsage;
    }
    const std::string where = args.out ? *args.out : "standard output";
    // DIR/ that is not there yet is made (one level), as a copy to it would.
    if (target == Target::Directory && mkdir(args.out->c_str(), 0777) != 0 && errno != EEXIST) {
        return notReady(where, std::strerror(errno));
    }
    OutputFile file; // --out FILE: the one file, for one entry or all
    std::string why;
    if (target == Target::Stdout && !outputWritable(STDOUT_FILENO, why)) {
        return notReady(where, why);
    }
    if (target == Target::File && !file.open(*args.out, args.force, why)) {
        return notReady(where, why);
    }

    Entry e;
    for (unsigned long long number = 1;; ++number) {
        OutputFile own; // --out DIR/: this entry's file
        const std::string name = target == Target::Directory ? entryFile(*args.out, number) : where;
        if (target == Target::Directory && !own.open(name, args.force, why)) {
            return notReady(name, why);
        }
        const int16_t rc = take(system, queue, args, e);
        if (rc == ZOVDQ_RC_NO_ENTRY && args.all) {
            break; // drained: every entry there was is written
        }
        if (rc != 0) {
            return reportFailure(system, rc);
        }
        if (jsonAnswers()) {
            const std::string key(e.key, args.key ? args.key->size() : 0);
            writeAnswer(system, rc,
                        entryMembers(std::string_view(e.data.data(), e.length),
                                     args.key ? &key : nullptr, args.sender ? e.sender : nullptr));
            if (std::fflush(stdout) != 0 || std::ferror(stdout))
                return notWritten(where, std::strerror(errno), e.length);
            if (!args.all)
                break;
            continue;
        }
        std::FILE *out = target == Target::Stdout ? stdout
                         : target == Target::File ? file.stream()
                                                  : own.stream();
        if (!writeEntry(out, args, e, args.all && target != Target::Directory) ||
            (target == Target::Directory && !own.commit(why))) {
            return notWritten(name, why.empty() ? std::strerror(errno) : why, e.length);
        }
        if (args.sender) {
            writeSender(stderr, e.sender, e.key);
        }
        if (!args.all) {
            break;
        }
    }
    if (target == Target::File && !file.commit(why)) {
        return notWritten(where, why, e.length);
    }
    return 0;
}

} // namespace zovdq_tool
