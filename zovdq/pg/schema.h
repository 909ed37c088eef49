// schema.h: the schema of a PostgreSQL host and how it is set up.
#pragma once

#include "zovdq/status.h"

#include <string>
#include <vector>

namespace zovdq {

// The version of the schema that this library speaks; a host keeps its own
// in zovdq.meta.
constexpr int kPgSchemaVersion = 5;

// The statements that create or upgrade the schema to kPgSchemaVersion.
extern const char *const kPgSchema;

// Whether a host whose schema has `version` (0: none) serves this library:
// rc STORE_VERSION for a newer one; an older one or none is STORE_ERROR
// unless it is being set up (upgrading).
Status schemaVersionOk(const std::string &host, int version, bool upgrading);

// `zovdq host init`: creates or upgrades the schema of the system's
// PostgreSQL host; run by the database's owner, and again at will.
Status initPostgresHost(const std::string &system);

// `zovdq host grant`: lets a role (named as PostgreSQL names it) use the host.
Status grantPostgresHost(const std::string &system, const std::string &role);

// `zovdq host revoke`: the role may no longer use the host (its queues and
// their entries stay, owned by it).
Status revokePostgresHost(const std::string &system, const std::string &role);

// What `zovdq host status` shows of a host: its schema version (0: none)
// and the roles granted its use, by name.
struct PgHostStatus {
    int version = 0;
    std::vector<std::string> roles;
};
Status postgresHostStatus(const std::string &system, PgHostStatus &out);

} // namespace zovdq
