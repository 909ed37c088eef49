// main.cpp: the zovdq command line.
#include "tarnel_version.h"
#include "tools/zovdq/output.h"
#include "tools/zovdq/requests.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>

using namespace zovdq_tool;

namespace {

int run(int argc, char **argv) {
    // A closed pipe is a failed write, reported as such, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"zovdq: the data queue library from the shell, one request per run.\n"
                 "Exit status: 0 when the library returned 0; 1 otherwise, with the return "
                 "code and the host's message on standard error, or when standard output "
                 "could not all be written; 2 for a usage error.\n"
                 "receive takes nothing when standard output is closed, not open for writing "
                 "or a pipe that nothing reads; a write that fails after the take says on "
                 "standard error that the entry was taken and its length (exit 1)."};
    app.set_version_flag("--version", "zovdq " TARNEL_VERSION);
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
    app.require_subcommand(1);
    app.fallthrough();
    std::optional<uint32_t> mode;
    app.add_option("--mode", mode, "Conversion mode of the system for this request (0, 1)");

    std::string system, queue;
    auto target = [&](CLI::App *sub) {
        sub->add_option("SYSTEM", system, "System name")->required();
        sub->add_option("QUEUE", queue, "Data queue name, QUEUE or LIB/QUEUE")->required();
    };

    CreateArgs create;
    CLI::App *createCmd = app.add_subcommand("create", "Create a data queue");
    target(createCmd);
    createCmd->add_option("--max", create.maxLength, "Maximum entry length (default 65535)");
    auto *lifo = createCmd->add_flag("--lifo", create.lifo, "Last in, first out");
    auto *keyed = createCmd->add_option("--keyed", create.keyLength, "Keyed, keys of KEYLEN");
    lifo->excludes(keyed);
    createCmd->add_flag("--force", create.force, "Each entry on disk before send returns");
    createCmd->add_option("--authority", create.authority,
                          "Others: 0 EXCLUDE, 1 USE, 2 CHANGE, 3 ALL (default 0)");
    createCmd->add_flag("--sender", create.sender, "Entries carry sender information");
    createCmd->add_option("--description", create.description, "Up to 50 characters");

    CLI::App *clearCmd = app.add_subcommand("clear", "Remove every entry of a data queue");
    target(clearCmd);
    CLI::App *deleteCmd = app.add_subcommand("delete", "Delete a data queue");
    target(deleteCmd);
    CLI::App *queryCmd = app.add_subcommand("query", "Show a data queue's attributes");
    target(queryCmd);

    SendArgs send;
    CLI::App *sendCmd = app.add_subcommand("send", "Send an entry (standard input by default)");
    target(sendCmd);
    sendCmd->add_flag("--put", send.put, "Put instead of send");
    sendCmd->add_option("--key", send.key, "Key, for a keyed queue");
    auto *data = sendCmd->add_option("--data", send.data, "The entry's data");
    auto *file = sendCmd->add_option("--file", send.file, "Read the entry from a file");
    data->excludes(file);

    ReceiveArgs receive;
    CLI::App *receiveCmd = app.add_subcommand("receive", "Receive an entry to standard output");
    target(receiveCmd);
    receiveCmd->add_option("--wait", receive.wait, "Seconds to wait; -1 forever (default 0)");
    auto *key = receiveCmd->add_option("--key", receive.key, "Search key, for a keyed queue");
    receiveCmd->add_option("--order", receive.order, "EQ, NE, LT, LE, GT or GE (default EQ)")
        ->needs(key);
    receiveCmd->add_option("--room", receive.room, "Room for the entry (default 1048576)");
    receiveCmd->add_flag("--sender", receive.sender,
                         "Sender information and key on standard error");
    receiveCmd->add_flag("--hex", receive.hex, "Hex dump instead of the bytes");

    CLI::App *levelCmd = app.add_subcommand("level", "Show the library's functional level");

    CLI::App *hostCmd =
        app.add_subcommand("host", "Set up a PostgreSQL host (as its database's owner)");
    hostCmd->require_subcommand(1);
    CLI::App *initCmd = hostCmd->add_subcommand(
        "init", "Create the data queue schema of SYSTEM's database, or upgrade it to this "
                "library's version; running it again changes nothing");
    initCmd->add_option("SYSTEM", system, "System name of a PostgreSQL host")->required();
    std::string role;
    CLI::App *grantCmd = hostCmd->add_subcommand(
        "grant", "Let ROLE (a PostgreSQL role, named as PostgreSQL names it) use SYSTEM's host");
    grantCmd->add_option("SYSTEM", system, "System name of a PostgreSQL host")->required();
    grantCmd->add_option("ROLE", role, "The role")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        app.exit(e);
        return 2;
    }

    if (*levelCmd)
        return runLevel();
    if (*initCmd)
        return runHostInit(system);
    if (*grantCmd)
        return runHostGrant(system, role);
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
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    return finishOutput(run(argc, argv));
}
