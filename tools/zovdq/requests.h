// requests.h: the zovdq tool's subcommands, each one library request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zovdq_tool {

struct CreateArgs {
    uint32_t maxLength = 65535;
    bool lifo = false;
    // The library's own widths, so that the command line refuses a number
    // they cannot hold instead of passing on what is left of it.
    std::optional<int16_t> keyLength; // not given: not keyed
    bool force = false;
    int16_t authority = 0;
    bool sender = false;
    std::string description;
};

struct SendArgs {
    bool put = false;
    std::optional<std::string> key;
    std::optional<std::string> data;
    std::optional<std::string> file;
};

struct ReceiveArgs {
    int32_t wait = 0;
    std::optional<std::string> key;
    std::string order = "EQ";
    uint32_t room = 1048576;
    bool sender = false;
    bool hex = false;
    // Where entries go: standard output, a file, or with `all` a directory
    // (a name ending in '/' or an existing directory), one file per entry.
    std::optional<std::string> out;
    bool force = false; // --out may replace an existing file
    bool all = false;   // take entries until none comes within the wait time
};

// Each returns the tool's exit status: 0 when the library returned 0, else 1.
int runCreate(const std::string &system, const std::string &queue, const CreateArgs &args);
int runClear(const std::string &system, const std::string &queue);
int runDelete(const std::string &system, const std::string &queue);
int runQuery(const std::string &system, const std::string &queue);
int runSend(const std::string &system, const std::string &queue, const SendArgs &args);
// receive.cpp. Exit status 2 for --out naming a directory without --all.
int runReceive(const std::string &system, const std::string &queue, const ReceiveArgs &args);
int runLevel();
// Sets the conversion mode of this process's conversation.
int runSetMode(const std::string &system, uint32_t mode);
// Creates or upgrades the schema of a PostgreSQL host; lets a role use it.
int runHostInit(const std::string &system);
int runHostGrant(const std::string &system, const std::string &role);
int runHostRevoke(const std::string &system, const std::string &role);
// Shows the host's schema version, this library's, and the roles granted.
int runHostStatus(const std::string &system);

} // namespace zovdq_tool
