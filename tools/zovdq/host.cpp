// host.cpp: `zovdq host init`, `grant`, `revoke` and `status`, the set-up of
// a shared PostgreSQL host, done by its database's owner.
#include "tools/zovdq/output.h"
#include "tools/zovdq/requests.h"

#include "tools/common/control_bytes.h"
#include "zovdq/pg_schema.h"

#include <cstdio>

namespace zovdq_tool {
namespace {

int report(const zovdq::Status &st) {
    if (!st.ok()) {
        std::fprintf(stderr, "zovdq: return code %d: %s\n", st.rc, st.message.c_str());
        return kExitFailed;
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

int runHostRevoke(const std::string &system, const std::string &role) {
    return report(zovdq::revokePostgresHost(system, role));
}

int runHostStatus(const std::string &system) {
    zovdq::PgHostStatus host;
    const zovdq::Status st = zovdq::postgresHostStatus(system, host);
    if (!st.ok())
        return report(st);
    std::printf("Schema version = %d\nLibrary schema version = %d\nRoles granted =", host.version,
                zovdq::kPgSchemaVersion);
    for (const std::string &role : host.roles)
        std::printf(" %s", tools::Escape_Controls(role).c_str());
    std::printf("\n");
    return 0;
}

} // namespace zovdq_tool
