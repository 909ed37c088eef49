// host.cpp: `zovdq host init` and `zovdq host grant`, the set-up of a shared
// PostgreSQL host, done by its database's owner.
#include "tools/zovdq/requests.h"

#include "zovdq/pg_schema.h"

#include <cstdio>

namespace zovdq_tool {
namespace {

int report(const zovdq::Status &st) {
    if (!st.ok()) {
        std::fprintf(stderr, "zovdq: return code %d: %s\n", st.rc, st.message.c_str());
        return 1;
    }
    std::printf("%s\n", st.message.c_str());
    return 0;
}

} // namespace

int runHostInit(const std::string &system) {
    return report(zovdq::initPostgresHost(system));
}

int runHostGrant(const std::string &system, const std::string &role) {
    return report(zovdq::grantPostgresHost(system, role));
}

} // namespace zovdq_tool
