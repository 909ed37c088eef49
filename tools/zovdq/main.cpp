// main.cpp: the zovdq command line.
#include "tarnel_version.h"
#include "tools/common/flag_values.h"
#include "tools/common/help_text.h"
#include "tools/zovdq/bench.h"
#include "tools/zovdq/browse.h"
#include "tools/zovdq/json_answer.h"
#include "tools/zovdq/output.h"
#include "tools/zovdq/requests.h"
#include "zovdq/zovdq.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

using namespace zovdq_tool;

namespace {

// The edit distance of two words (insertions, deletions, substitutions and
// swaps of two neighbours each count 1).
std::size_t Distance(const std::string &a, const std::string &b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b, so the answer
    // ends up in the last cell. The extra row and column stand for the empty prefixes.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Turning i letters into none takes i deletions, and the first row likewise takes j
    // insertions.
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of deleting a letter of a, inserting one of b, or pairing the two last
            // letters, which is free when they are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two neighbours in swapped order cost 1 on top of the prefixes before them. For
            // "recieve" and "receive" this applies at i = j = 5: d[3][3] is 0, so the cell becomes
            // 1, where two substitutions would have made it 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// A word where a subcommand is due that names none is a usage error that
// names the nearest subcommand: "zovdq: no subcommand recieve; did you mean
// receive?". Options before it are passed over (--mode with its value).
void Refuse_Unknown_Subcommand(const CLI::App &app, int argc, char **argv) {
    // Moves down the command tree as words are recognised, for example from the app to host and
    // then to init.
    const CLI::App *at = &app;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--")
            return;
        // The value is a word of its own and would otherwise be taken for a subcommand. The form
        // --mode=1 is a single word and is passed over by the test for a leading dash.
        if (word == "--mode") {
            ++i;
            continue;
        }
        if (word.rfind("-", 0) == 0)
            continue;
        // An empty filter returns the subcommands that are defined. The call without an argument
        // would return only the parsed ones, and nothing has been parsed yet.
        const auto subs = at->get_subcommands({});
        if (subs.empty())
            return; // the subcommand's own arguments
        const CLI::App *next = nullptr;
        std::string nearest;
        // The largest size_t, so the first name compared becomes the nearest. A later name
        // replaces it only when strictly closer, which leaves ties to the one added first.
        std::size_t best = std::string::npos;
        for (const CLI::App *sub : subs) {
            if (sub->get_name() == word)
                next = sub;
            const std::size_t d = Distance(word, sub->get_name());
            if (d < best) {
                best = d;
                nearest = sub->get_name();
            }
        }
        if (next == nullptr) {
            std::string what = "no subcommand " + word;
            // The hint appears only for a plausible slip: up to 2 edits for names shorter than
            // nine letters, and a third of the length from there on. "ls" is 2 edits from "list"
            // and still gets it.
            if (best <= std::max<std::size_t>(2, nearest.size() / 3))
                what += "; did you mean " + nearest + "?";
            // run calls this function inside its try block, so the error is printed and ends in
            // exit status 2 like the parser's own errors.
            throw CLI::ParseError("zovdq: " + what, kExitUsage);
        }
        at = next;
    }
}

// SYSTEM left out: the first positional given is the one after it, and the
// system is $ZOVDQ_SYSTEM.
void Default_System(std::string &system, std::string *second, const char *secondName) {
    const char *fallback = std::getenv("ZOVDQ_SYSTEM");
    // A variable that is set but empty counts as not set.
    const bool hasFallback = fallback != nullptr && *fallback != 0;
    // The parser fills SYSTEM first, so "zovdq clear Q1" arrives with system "Q1" and an empty
    // queue. With $ZOVDQ_SYSTEM set to SYSB this turns into queue "Q1" on SYSB. When both names
    // were given, neither branch applies and the variable is ignored.
    if (second != nullptr && second->empty()) {
        // With no positional at all SYSTEM is reported missing. With one and no fallback, that one
        // stays the system and the second name is what is missing.
        if (system.empty() || !hasFallback)
            throw CLI::RequiredError(system.empty() ? std::string("SYSTEM") : secondName);
        *second = system;
        // Only after the copy above, which needs the word still held in system.
        system = fallback;
    } else if (system.empty()) {
        if (!hasFallback)
            throw CLI::RequiredError("SYSTEM");
        system = fallback;
    }
}

// Parses the command line, runs the one subcommand chosen and returns its exit status. The final
// check of standard output is left to main, so that it covers each return from here.
int run(int argc, char **argv) {
    // A closed pipe is a failed write, reported as such, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"zovdq: the data queue library from the shell, one request per run.\n"
                 "Exit status: 0 when the library returned 0; 3 when a receive got no entry "
                 "(return code 26: nothing within the wait time); "
                 "1 for any other failure, with the return code and the host's message on "
                 "standard error, or when standard output could not all be written; 2 for a "
                 "usage error.\n"
                 "receive takes nothing when standard output is closed, not open for writing "
                 "or a pipe that nothing reads; a write that fails after the take says on "
                 "standard error that the entry was taken and its length (exit 1)."};
    app.set_version_flag("--version", "zovdq " TARNEL_VERSION);
    app.require_subcommand(1);
    // Lets --mode also stand after the subcommand, which passes an option it does not know up to
    // the app. Subcommands inherit the setting when they are created, so it has to come before the
    // first add_subcommand.
    app.fallthrough();
    // Optional, so that a given mode 0 differs from no --mode at all, in which case runSetMode is
    // not called.
    std::optional<uint32_t> mode;
    app.add_option("--mode", mode, "Conversion mode of the system for this request (0, 1)");

    // A file name the system can take: not empty, not longer than a path.
    const CLI::Validator nonEmptyPath(
        [](const std::string &path) {
            if (path.empty())
                return std::string("the file name is empty");
            // PATH_MAX counts the terminating null byte, so a name of exactly that length is
            // already too long.
            if (path.size() >= PATH_MAX)
                return std::string("the file name is longer than a path may be");
            // For a CLI11 validator an empty string means the value is accepted; other text is the
            // error message.
            return std::string();
        },
        "FILE");

    // Bound to the positionals of many subcommands at once. That works because one run parses a
    // single subcommand, which alone fills them.
    std::string system, queue;
    // --json of the subcommands that make one request: one JSON object as
    // the answer, with the return code and the host's message.
    bool answerJson = false;
    // Subcommands set up here share answerJson, which is handed to setJsonAnswers after parsing.
    // list, browse and bench keep flags of their own, because they print an array or closing
    // figures instead of this answer.
    auto jsonAnswer = [&](CLI::App *sub, const std::string &what) {
        sub->add_flag("--json", answerJson,
                      "Answer with one JSON object on standard output: \"rc\" and \"message\" "
                      "(the host's), " +
                          what + "; on a failure too");
    };
    // Neither positional is marked required: the parser would then refuse the short form without
    // SYSTEM before Default_System could move the queue name into place.
    auto target = [&](CLI::App *sub) {
        sub->add_option("SYSTEM", system, "System name (left out: $ZOVDQ_SYSTEM)");
        sub->add_option("QUEUE", queue, "Data queue name, QUEUE or LIB/QUEUE");
    };

    // Options are bound by reference to the fields of these structs, so each struct must live
    // until parsing is done. A field whose option is not given keeps the default from its
    // declaration.
    CreateArgs create;
    CLI::App *createCmd = app.add_subcommand("create", "Create a data queue");
    target(createCmd);
    createCmd->add_option("--max", create.maxLength, "Maximum entry length (default 65535)");
    auto *lifo = createCmd->add_flag("--lifo", create.lifo, "Last in, first out");
    auto *keyed = createCmd->add_option("--keyed", create.keyLength, "Keyed, keys of KEYLEN");
    // Last in, first out and keyed are rival orders for one queue, so giving both is a usage
    // error.
    lifo->excludes(keyed);
    createCmd->add_flag("--force", create.force, "Each entry on disk before send returns");
    createCmd->add_option("--authority", create.authority,
                          "Others: 0 EXCLUDE, 1 USE, 2 CHANGE, 3 ALL (default 0)");
    createCmd->add_flag("--sender", create.sender, "Entries carry sender information");
    createCmd->add_option("--description", create.description, "Up to 50 characters");
    jsonAnswer(createCmd, "nothing more");

    CLI::App *clearCmd = app.add_subcommand("clear", "Remove every entry of a data queue");
    target(clearCmd);
    jsonAnswer(clearCmd, "nothing more");
    CLI::App *deleteCmd = app.add_subcommand("delete", "Delete a data queue");
    target(deleteCmd);
    jsonAnswer(deleteCmd, "nothing more");
    CLI::App *queryCmd = app.add_subcommand("query", "Show a data queue's attributes");
    target(queryCmd);
    jsonAnswer(queryCmd, "\"max_length\", \"type\", \"sequence\", \"force\", \"sender_id\", "
                         "\"description\", \"key_length\"");

    SendArgs send;
    CLI::App *sendCmd = app.add_subcommand("send", "Send an entry (standard input by default)");
    target(sendCmd);
    sendCmd->add_flag("--put", send.put, "Put instead of send");
    sendCmd->add_option("--key", send.key, "Key, for a keyed queue");
    auto *data = sendCmd->add_option("--data", send.data, "The entry's data");
    auto *file = sendCmd->add_option("--file", send.file, "Read the entry from a file");
    // An entry has one source; giving both is refused rather than one silently winning.
    data->excludes(file);
    jsonAnswer(sendCmd, "\"length\"");

    ReceiveArgs receive;
    CLI::App *receiveCmd = app.add_subcommand("receive", "Receive an entry to standard output");
    target(receiveCmd);
    receiveCmd->add_option("--wait", receive.wait, "Seconds to wait; -1 forever (default 0)");
    auto *key = receiveCmd->add_option("--key", receive.key, "Search key, for a keyed queue");
    // An order says how entry keys compare with the search key, so it is refused without --key.
    receiveCmd->add_option("--order", receive.order, "EQ, NE, LT, LE, GT or GE (default EQ)")
        ->needs(key);
    receiveCmd->add_option("--room", receive.room, "Room for the entry (default 1048576)");
    receiveCmd->add_flag("--sender", receive.sender,
                         "Sender information and key on standard error");
    receiveCmd->add_flag("--hex", receive.hex,
                         "Hex dump as hexdump -C prints it instead of the bytes");
    auto *out = receiveCmd
                    ->add_option("--out", receive.out,
                                 "Write the entry to FILE instead (never over an existing file "
                                 "unless --force); with --all, DIR/ (or an existing directory) "
                                 "takes one file per entry, named 000001, 000002, ...")
                    ->check(nonEmptyPath);
    // Refused without --out, since there would be no file to replace.
    receiveCmd->add_flag("--force", receive.force, "--out may replace existing files")->needs(out);
    receiveCmd->add_flag("--all", receive.all,
                         "Take every entry, until none comes within the wait time (a queue "
                         "that drains to nothing is no failure: exit 0); to standard "
                         "output or --out FILE each is followed by a line feed (a hex dump by an "
                         "empty line)");

    jsonAnswer(receiveCmd,
               "the entry's \"length\", \"data\" (base64), \"text\" (when every byte is "
               "printable), \"key\" (keyed) and \"sender\" (with --sender; its fields "
               "trimmed, else null); with --all one such line per entry");
    CLI::App *levelCmd = app.add_subcommand("level", "Show the library's functional level");
    jsonAnswer(levelCmd, "\"level\"");

    bool listJson = false;
    CLI::App *listCmd = app.add_subcommand(
        "list", "Show every data queue of the system that the user profile may query: type, "
                "maximum length, key length, force, send id, authority, entries, owner, "
                "description");
    listCmd->add_option("SYSTEM", system, "System name (left out: $ZOVDQ_SYSTEM)");
    listCmd->add_flag("--json", listJson, "One JSON array of objects");

    BrowseArgs browse;
    CLI::App *browseCmd = app.add_subcommand(
        "browse", "Show the entries in the order receives would take them, removing none: "
                  "length, key, sender information, the time sent (UTC), the data");
    target(browseCmd);
    auto *browseKey = browseCmd->add_option("--key", browse.key,
                                            "Only entries a keyed receive with this search "
                                            "key selects (default: every entry in key order)");
    // An empty key is refused here, so a key that reaches runBrowse from the command line has at
    // least one byte. Browsing without a key is asked for by leaving the option out.
    browseKey->check(CLI::Validator(
        [](const std::string &text) {
            return text.empty() ? std::string("the key is empty") : std::string();
        },
        "KEY"));
    browseCmd->add_option("--order", browse.order, "EQ, NE, LT, LE, GT or GE (default EQ)")
        ->check(CLI::IsMember({"EQ", "NE", "LT", "LE", "GT", "GE"}, CLI::ignore_case))
        ->needs(browseKey);
    // Zero is out of range, so leaving the option out is the only way to ask for no limit. The
    // bounds have the option's own type, uint32_t, and the upper one fits in it.
    browseCmd->add_option("--limit", browse.limit, "Show at most N entries")
        ->check(CLI::Range(uint32_t{1}, uint32_t{1000000000}));
    browseCmd->add_flag("--hex", browse.hex,
                        "Data as a hex dump as hexdump -C prints it (with --json: also as "
                        "\"hex\"); without it, data on a terminal shows control bytes escaped "
                        "(\\x00, \\r, \\\\)");
    browseCmd->add_flag("--json", browse.json, "One JSON array of objects");

    // NaN passes every comparison of a range: it is refused first.
    const CLI::Validator finite(
        [](const std::string &text) {
            return std::isfinite(std::strtod(text.c_str(), nullptr)) ? std::string()
                                                                     : "not a number: " + text;
        },
        "NUMBER");
    BenchArgs bench;
    CLI::App *benchCmd = app.add_subcommand(
        "bench", "Load a host: create QUEUE (it must not exist), send and receive on it from "
                 "several threads, show entries per second and send-to-receive latency "
                 "(p50, p90, p99, p99.9, max; every second on standard error when it is a "
                 "terminal), delete QUEUE. Exit 1 when the queue exists or a request failed; "
                 "interrupted (Ctrl-C, SIGTERM) it shows the figures so far, deletes QUEUE and "
                 "exits 130 (143 for SIGTERM)");
    target(benchCmd);
    benchCmd->add_option("--producers", bench.producers, "Sending threads (default 1)")
        ->check(CLI::Range(1, kBenchMaxThreads));
    benchCmd->add_option("--consumers", bench.consumers, "Receiving threads (default 1)")
        ->check(CLI::Range(1, kBenchMaxThreads));
    // The lower bound keeps room for the time and number that each entry carries, and the upper
    // one is the library's own limit for an entry.
    benchCmd
        ->add_option("--size", bench.size,
                     "Bytes per entry, 16 to 1048576 (default 64); the first 16 carry the send "
                     "time and the entry's number")
        ->check(CLI::Range(kBenchMinSize, ZOVDQ_MAX_ENTRY_LIMIT));
    auto *seconds = benchCmd->add_option("--seconds", bench.seconds,
                                         "Send for this long, up to 86400 (default 5)");
    seconds->check(finite);
    seconds->check(CLI::Range(0.001, kBenchMaxSeconds));
    // A run stops by time or by count, not both. Only a --seconds actually given conflicts; its
    // default does not.
    benchCmd->add_option("--count", bench.count, "Send this many entries, then stop")
        ->check(CLI::Range(uint64_t{1}, kBenchMaxCount))
        ->excludes(seconds);
    auto *rate = benchCmd->add_option("--rate", bench.rate,
                                      "Entries per second of all producers together, paced "
                                      "evenly (default: as fast as the host takes them)");
    rate->check(finite);
    rate->check(CLI::Range(0.001, kBenchMaxRate));
    benchCmd->add_flag("--json", bench.json, "The closing figures as one JSON object");

    CLI::App *hostCmd =
        app.add_subcommand("host", "Set up a PostgreSQL host (as its database's owner)");
    // A bare "zovdq host" is a usage error. The app's own requirement is already met by host, so
    // host needs one for the level below.
    hostCmd->require_subcommand(1);
    CLI::App *initCmd = hostCmd->add_subcommand(
        "init", "Create the data queue schema of SYSTEM's database, or upgrade it to this "
                "library's version; running it again changes nothing");
    initCmd->add_option("SYSTEM", system,
                        "System name of a PostgreSQL host (left out: $ZOVDQ_SYSTEM)");
    // Shared by grant and revoke, of which one run parses at most one.
    std::string role;
    CLI::App *grantCmd = hostCmd->add_subcommand(
        "grant", "Let ROLE (a PostgreSQL role, named as PostgreSQL names it) use SYSTEM's host");
    grantCmd->add_option("SYSTEM", system,
                         "System name of a PostgreSQL host (left out: $ZOVDQ_SYSTEM)");
    grantCmd->add_option("ROLE", role, "The role");
    CLI::App *revokeCmd = hostCmd->add_subcommand(
        "revoke", "ROLE may no longer use SYSTEM's host (its queues and their entries stay)");
    revokeCmd->add_option("SYSTEM", system,
                          "System name of a PostgreSQL host (left out: $ZOVDQ_SYSTEM)");
    revokeCmd->add_option("ROLE", role, "The role");
    CLI::App *statusCmd = hostCmd->add_subcommand(
        "status", "Show SYSTEM's schema version, this library's, and the roles granted");
    statusCmd->add_option("SYSTEM", system,
                          "System name of a PostgreSQL host (left out: $ZOVDQ_SYSTEM)");

    // The hosts and the exit statuses are said once, in zovdq --help; each
    // subcommand's help points there.
    for (CLI::App *sub : app.get_subcommands({})) {
        sub->footer("Systems, the hosts file and exit statuses: zovdq --help, zovdq(1), "
                    "hosts.conf(5). A SYSTEM left out is $ZOVDQ_SYSTEM.");
        for (CLI::App *leaf : sub->get_subcommands({}))
            leaf->footer(sub->get_footer());
    }
    app.footer("A system is an embedded SQLite host unless a section of the hosts file\n"
               "($XDG_CONFIG_HOME/zovdq/hosts.conf) says otherwise; a team's shared host is a\n"
               "PostgreSQL database:\n"
               "    [SYSB]\n"
               "    store = postgresql\n"
               "    conninfo = host=db.example.org dbname=zovdq\n"
               "conninfo is libpq's connection string (PG* variables and ~/.pgpass work too);\n"
               "the user profile on such a host is the role the connection authenticates as.\n"
               "Its database's owner sets it up once with 'zovdq host init SYSB' (again after\n"
               "an upgrade of the library) and lets each tester's role use it with\n"
               "'zovdq host grant SYSB ROLE'. Return code 46: the host cannot be reached or\n"
               "the connection dropped; the next request connects again.\n");

    // The subcommands whose SYSTEM may be left out for $ZOVDQ_SYSTEM, and
    // the positional that follows it (when there is one).
    struct Positionals {
        // The subcommand is tested after parsing to see whether it was the one given. second is
        // null where SYSTEM stands alone, and secondName is what the error calls a missing second
        // word.
        CLI::App *sub;
        std::string *second;
        const char *secondName;
    };
    // A new subcommand that takes SYSTEM needs a row here, or $ZOVDQ_SYSTEM is not applied to it.
    // level is left out because it takes no system.
    const Positionals positionals[] = {
        {createCmd, &queue, "QUEUE"},  {clearCmd, &queue, "QUEUE"}, {deleteCmd, &queue, "QUEUE"},
        {queryCmd, &queue, "QUEUE"},   {sendCmd, &queue, "QUEUE"},  {receiveCmd, &queue, "QUEUE"},
        {browseCmd, &queue, "QUEUE"},  {benchCmd, &queue, "QUEUE"}, {listCmd, nullptr, nullptr},
        {initCmd, nullptr, nullptr},   {grantCmd, &role, "ROLE"},   {revokeCmd, &role, "ROLE"},
        {statusCmd, nullptr, nullptr},
    };

    try {
        // Runs before the parser so that a mistyped subcommand gets the hint with the nearest name
        // instead of the parser's general error.
        Refuse_Unknown_Subcommand(app, argc, argv);
        tools::Refuse_Flag_Values(argc, argv, {"--all", "--force", "--json", "--hex"});
        app.parse(argc, argv);
        // A subcommand converts to true once it has been parsed. The loop stays inside the try
        // because Default_System throws RequiredError, which is to be reported like any usage
        // error.
        for (const Positionals &p : positionals)
            if (*p.sub)
                Default_System(system, p.second, p.secondName);
    } catch (const CLI::CallForHelp &) {
        // Once a subcommand has been parsed, app.help() returns the help of that subcommand, so
        // "zovdq receive --help" shows the text for receive.
        std::fputs(tools::Wrap_Help(app.help(), tools::Help_Width()).c_str(), stdout);
        return 0;
    } catch (const CLI::CallForAllHelp &) {
        std::fputs(
            tools::Wrap_Help(app.help("", CLI::AppFormatMode::All), tools::Help_Width()).c_str(),
            stdout);
        return 0;
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        // Prints the message. CLI11's own code for the kind of error is dropped, so that usage
        // errors share the status 2 promised in the help.
        app.exit(e);
        return 2;
    }

    // Must come before the first request, because a failure is reported through reportFailure,
    // which asks jsonAnswers whether to write an object too. Usage errors have returned by now and
    // stay plain text.
    setJsonAnswers(answerJson);
    // level and the host subcommands return before the mode is looked at, so --mode has no effect
    // on them.
    if (*levelCmd)
        return runLevel();
    if (*initCmd)
        return runHostInit(system);
    if (*grantCmd)
        return runHostGrant(system, role);
    if (*revokeCmd)
        return runHostRevoke(system, role);
    if (*statusCmd)
        return runHostStatus(system);
    // The mode has to be set before the request it is meant for. If that fails, its status ends
    // the run and the request is not made.
    if (mode)
        if (int status = runSetMode(system, *mode); status != 0)
            return status;
    if (*createCmd)
        return runCreate(system, queue, create);
    if (*clearCmd)
        return runClear(system, queue);
    if (*deleteCmd)
        return runDelete(system, queue);
    if (*queryCmd)
        return runQuery(system, queue);
    if (*sendCmd)
        return runSend(system, queue, send);
    if (*receiveCmd)
        return runReceive(system, queue, receive);
    if (*listCmd)
        return runList(system, listJson);
    if (*browseCmd)
        return runBrowse(system, queue, browse);
    if (*benchCmd)
        return runBench(system, queue, bench);
    // The parser insists on a subcommand, so this is reached only when one has been added without
    // a branch above.
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    // run has finished before finishOutput starts, so buffered output that cannot be written still
    // turns a status of 0 into 1.
    return finishOutput(run(argc, argv));
}
