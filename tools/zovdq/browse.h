// browse.h: zovdq list and zovdq browse, which read a host and change nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zovdq_tool {

struct BrowseArgs {
    std::optional<std::string> key;
    std::string order = "EQ";
    std::optional<uint32_t> limit; // not given: every entry
    bool hex = false;
    bool json = false;
};

// Every queue of the system that the user profile may query, with its
// attributes and number of entries; exit status 0, or 1 with the return code.
int runList(const std::string &system, bool json);
// The entries of the queue in the order receives would take them, none removed.
int runBrowse(const std::string &system, const std::string &queue, const BrowseArgs &args);

} // namespace zovdq_tool
