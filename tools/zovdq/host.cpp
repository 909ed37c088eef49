// host.cpp: `zovdq host init`, `grant`, `revoke` and `status`, the set-up of
// a shared PostgreSQL host, done by its database's owner.
#include "tools/zovdq/output.h"
#include "tools/zovdq/requests.h"

#include "tools/common/control_bytes.h"
#include "zovdq/names.h"
#include "zovdq/pg/module.h"

#include <cstdio>

namespace zovdq_tool {
namespace {

// Ends a request whose only output is the Status message. A failure goes to standard error with
// its return code and exits kExitFailed, while a success message goes to standard output and exits
// 0.
int report(const zovdq::Status &st) {
    if (!st.ok()) {
        std::fprintf(stderr, "zovdq: return code %d: %s\n", st.rc, st.message.c_str());
        return kExitFailed;
    }
    std::printf("%s\n", st.message.c_str());
    return 0;
}

} // namespace

// The set-up is the PostgreSQL module's, loaded as a request would load it.
const zovdq::PgModule *module(const std::string &system, zovdq::Status &st) {
    const zovdq::PgModule *pg = nullptr;
    std::string name;
    // The name must be parsed before loadPgModule can use it. A failure in either step stays in
    // st, and the caller then gets a null pointer.
    st = zovdq::parseSystem(system.c_str(), name);
    if (st.ok())
        st = zovdq::loadPgModule(name, pg);
    return st.ok() ? pg : nullptr;
}

int runHostInit(const std::string &system) {
    zovdq::Status st;
    // pg is null exactly when st holds a failure, so the conditional below either runs the request
    // or reports why the module could not be had.
    const zovdq::PgModule *pg = module(system, st);
    return report(pg ? pg->initHost(system) : st);
}

int runHostGrant(const std::string &system, const std::string &role) {
    zovdq::Status st;
    const zovdq::PgModule *pg = module(system, st);
    return report(pg ? pg->grantHost(system, role) : st);
}

int runHostRevoke(const std::string &system, const std::string &role) {
    zovdq::Status st;
    const zovdq::PgModule *pg = module(system, st);
    return report(pg ? pg->revokeHost(system, role) : st);
}

int runHostStatus(const std::string &system) {
    zovdq::Status st;
    const zovdq::PgModule *pg = module(system, st);
    zovdq::PgHostStatus host;
    if (pg)
        st = pg->hostStatus(system, host);
    // Only failures go through report here, because a successful status prints its own lines from
    // host. Those fields are read only after hostStatus has succeeded.
    if (!pg || !st.ok())
        return report(st);
    std::printf("Schema version = %d\nLibrary schema version = %d\nRoles granted =", host.version,
                pg->schemaVersion);
    for (const std::string &role : host.roles)
        std::printf(" %s", tools::Escape_Controls(role).c_str());
    std::printf("\n");
    return 0;
}

} // namespace zovdq_tool
