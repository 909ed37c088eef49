// admin.cpp: setting a PostgreSQL host up (`zovdq host init`), letting
// roles use it and no longer (`zovdq host grant`, `revoke`), and what it
// stands at (`zovdq host status`).
#include "zovdq/hosts.h"
#include "zovdq/names.h"
#include "zovdq/pg/connection.h"
#include "zovdq/pg/schema.h"
#include "zovdq/zovdq.h"

namespace zovdq {
namespace {

// Resolves the system to its PostgreSQL host and connects, as the role its
// conninfo names.
Status connectAdmin(const std::string &system, std::unique_ptr<PgConnection> &out) {
    // The folded name, not the caller's spelling, finds the host and goes into the connection, so
    // messages built from host() show the system as it was looked up.
    std::string name;
    if (Status st = parseSystem(system.c_str(), name); !st.ok())
        return st;
    Host host;
    if (Status st = resolveHost(name, host); !st.ok())
        return st;
    if (host.type != StoreType::Postgresql)
        return status(ZOVDQ_RC_HOSTS_FILE, "System " + name +
                                               " is an embedded SQLite host, set up on first "
                                               "use; only a PostgreSQL host is set up.");
    // The connection is handed over before it is opened. When connect() fails the caller holds an
    // unconnected object, so each caller here returns on a bad status before using it.
    out = std::make_unique<PgConnection>(host.conninfo, name);
    return out->connect();
}

// A refusal of the host's owner's work is not the tester's NOT_AUTHORIZED.
Status ownersWork(Status st, const std::string &system) {
    // PgConnection::failure() words a refusal as "its owner grants use with zovdq host grant",
    // which is no help to someone running that very command. The return code stays and only the
    // text changes; other statuses pass through as they came.
    if (st.rc == ZOVDQ_RC_NOT_AUTHORIZED)
        return status(ZOVDQ_RC_NOT_AUTHORIZED, "Host " + system +
                                                   ": only the database's owner sets the host "
                                                   "up and grants its use.");
    return st;
}

} // namespace

Status schemaVersionOk(const std::string &host, int version, bool upgrading) {
    std::string has = "Host " + host + " has data queue schema version " + std::to_string(version);
    // Tested before upgrading is looked at: a newer schema is refused even during a set-up, since
    // running this library's older schema over it would take the host back.
    if (version > kPgSchemaVersion)
        return status(ZOVDQ_RC_STORE_VERSION, has + ", newer than this library's " +
                                                  std::to_string(kPgSchemaVersion) + ".");
    // A set-up accepts every version up to its own, 0 (no schema yet) included. Other callers need
    // an exact match and otherwise get a message telling a missing schema from an outdated one.
    if (upgrading || version == kPgSchemaVersion)
        return {};
    if (version == 0)
        return status(ZOVDQ_RC_STORE_ERROR, "Host " + host +
                                                " has no data queue schema; its owner sets it up "
                                                "with zovdq host init.");
    return status(ZOVDQ_RC_STORE_ERROR, has + "; its owner upgrades it with zovdq host init.");
}

Status initPostgresHost(const std::string &system) {
    std::unique_ptr<PgConnection> conn;
    if (Status st = connectAdmin(system, conn); !st.ok())
        return st;
    // A reference into conn, which lives to the end of the function, so it may be used in the
    // messages after COMMIT too.
    const std::string &host = conn->host();
    PgResult res;
    // The transaction makes it all or nothing. One set-up at a time: each
    // locks the schema's table of versions, which no other role may lock (an
    // advisory lock any role could hold); of two first set-ups at once, the
    // second fails and changes nothing.
    Status st = conn->exec("BEGIN", "beginning the set-up");
    if (st.ok())
        st = conn->run("SELECT to_regclass('zovdq.meta') IS NOT NULL", PgParams(), res,
                       "reading the schema");
    // Kept in a variable because the next run() replaces res. It also decides whether there is a
    // table to lock: LOCK TABLE on a missing table would fail and abort the transaction.
    bool existed = st.ok() && res.boolean(0);
    int version = 0;
    // EXCLUSIVE mode conflicts with itself and with writes, but plain SELECTs still get through.
    // The version is read only after the lock is held, so that it includes what a set-up waited
    // for has just committed.
    if (st.ok() && existed)
        st = conn->exec("LOCK TABLE zovdq.meta IN EXCLUSIVE MODE", "waiting for another set-up");
    if (st.ok() && existed) {
        st = conn->run("SELECT version FROM zovdq.meta", PgParams(), res,
                       "reading the schema version");
        // A table without a row counts as version 0 and so goes through the upgrade like an old
        // schema.
        version = res.rows() ? res.int32(0) : 0;
    }
    if (st.ok())
        st = schemaVersionOk(host, version, true);
    // Runs even when the version is already current, so the schema's statements must bear being
    // repeated. It goes through exec() because run() uses libpq's parameterized calls, which take
    // a single statement.
    if (st.ok())
        st = conn->exec(kPgSchema, "creating the schema");
    // The first set-up inserts the row; a later one conflicts on it and overwrites its version, so
    // repeating the set-up does not fail here.
    if (st.ok())
        st = conn->run("INSERT INTO zovdq.meta(version) VALUES ($1) "
                       "ON CONFLICT (one) DO UPDATE SET version = excluded.version",
                       PgParams().number(kPgSchemaVersion), res, "writing the schema version");
    if (st.ok())
        st = conn->exec("SELECT zovdq.grant_again()", "granting the functions again");
    if (st.ok())
        st = conn->exec("COMMIT", "committing the set-up");
    // No ROLLBACK is sent on an error: returning destroys conn, which closes the session, and the
    // server then undoes the open transaction.
    if (!st.ok())
        return ownersWork(st, host);
    // version still holds what was read before the write. Equal to this library's it was up to
    // date; otherwise an existing table means an upgrade, and no table a first set-up.
    std::string done = version == kPgSchemaVersion ? " was up to date at"
                       : existed                   ? " was upgraded to"
                                                   : " was set up with";
    return status(0, "Host " + host + done + " data queue schema version " +
                         std::to_string(kPgSchemaVersion) + ".");
}

Status grantPostgresHost(const std::string &system, const std::string &role) {
    std::unique_ptr<PgConnection> conn;
    if (Status st = connectAdmin(system, conn); !st.ok())
        return st;
    PgResult res;
    // One statement is a transaction by itself, so no BEGIN is needed. On a host without the
    // schema the call fails, and failure() turns that into the advice to run zovdq host init.
    Status st = conn->run("SELECT zovdq.grant_use($1)", PgParams().text(role), res,
                          "granting the use of the host");
    if (!st.ok())
        return ownersWork(st, conn->host());
    return status(0, "Role " + printable(role) + " may use host " + conn->host() + ".");
}

Status revokePostgresHost(const std::string &system, const std::string &role) {
    std::unique_ptr<PgConnection> conn;
    if (Status st = connectAdmin(system, conn); !st.ok())
        return st;
    PgResult res;
    // The statements are made by the server, which quotes the role's name.
    // A REVOKE by another role than the owner only warns: it is refused here.
    Status st = conn->run("SELECT pg_has_role(current_user, n.nspowner, 'MEMBER') "
                          "FROM pg_namespace n WHERE n.nspname = 'zovdq'",
                          PgParams(), res, "reading the schema's owner");
    // No row means no schema; a false means the schema exists but the current role is not a member
    // of its owner. The text fits the first case only: for the second, ownersWork() replaces it by
    // way of NOT_AUTHORIZED.
    if (st.ok() && (res.rows() == 0 || !res.boolean(0)))
        st = status(res.rows() == 0 ? ZOVDQ_RC_STORE_ERROR : ZOVDQ_RC_NOT_AUTHORIZED,
                    "Host " + conn->host() + " has no data queue schema.");
    if (st.ok())
        st = conn->exec("BEGIN", "beginning the revoke");
    if (st.ok())
        st = conn->run("SELECT format('REVOKE EXECUTE ON FUNCTION %s FROM %I', "
                       "p.oid::regprocedure, $1::text) FROM pg_proc p "
                       "WHERE p.pronamespace = 'zovdq'::regnamespace "
                       "UNION ALL SELECT format('REVOKE USAGE ON SCHEMA zovdq FROM %I', $1::text)",
                       PgParams().text(role), res, "listing what the role was granted");
    // exec() keeps its own result, so res stays intact while its rows are run. The first failure
    // ends the loop and skips the COMMIT, leaving the role with all it had.
    for (int row = 0; st.ok() && row < res.rows(); ++row)
        st = conn->exec(res.bytes(0, row).c_str(), "revoking the use of the host");
    if (st.ok())
        st = conn->exec("COMMIT", "committing the revoke");
    if (!st.ok())
        return ownersWork(st, conn->host());
    return status(0, "Role " + printable(role) + " may no longer use host " + conn->host() +
                         "; its queues and their entries stay.");
}

Status postgresHostStatus(const std::string &system, PgHostStatus &out) {
    std::unique_ptr<PgConnection> conn;
    if (Status st = connectAdmin(system, conn); !st.ok())
        return st;
    PgResult res;
    Status st = conn->run("SELECT to_regclass('zovdq.meta') IS NOT NULL", PgParams(), res,
                          "reading the schema");
    // Version and roles are reset before they are filled, so an out used for an earlier host keeps
    // nothing of it. When connecting fails, out is left untouched.
    out.version = 0;
    // to_regclass gives NULL rather than an error for a missing table, so a host never set up is
    // reported as version 0 with a good status.
    if (st.ok() && res.boolean(0)) {
        st = conn->run("SELECT version FROM zovdq.meta", PgParams(), res,
                       "reading the schema version");
        out.version = st.ok() && res.rows() ? res.int32(0) : 0;
    }
    out.roles.clear();
    // Reads the schema's access list instead of a table of its own. The owner is left out, and so
    // is grantee 0, which stands for PUBLIC and is no role. Without a schema, or without any
    // grants, the list is empty.
    if (st.ok())
        st = conn->run("SELECT pg_get_userbyid(a.grantee) FROM pg_namespace n, "
                       "aclexplode(n.nspacl) a WHERE n.nspname = 'zovdq' "
                       "AND a.privilege_type = 'USAGE' AND a.grantee <> n.nspowner "
                       "AND a.grantee <> 0 ORDER BY 1",
                       PgParams(), res, "listing the roles granted");
    for (int row = 0; st.ok() && row < res.rows(); ++row)
        out.roles.push_back(res.bytes(0, row));
    if (!st.ok())
        return ownersWork(st, conn->host());
    return status(0, "Host " + conn->host() + " has data queue schema version " +
                         std::to_string(out.version) + "; this library's is " +
                         std::to_string(kPgSchemaVersion) + ".");
}

} // namespace zovdq
