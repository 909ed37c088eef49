// pg_schema.h: the schema of a PostgreSQL host and how it is set up.
#pragma once

#include "zovdq/status.h"

#include <string>

namespace zovdq {

// The version of the schema that this library speaks; a host keeps its own
// in zovdq.meta.
constexpr int kPgSchemaVersion = 4;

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

} // namespace zovdq
