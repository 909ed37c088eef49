// pg_host.h: the tests' PostgreSQL cluster (started by the test run, see
// pg_cluster.sh): a database of its own per test and sessions as any role.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

// The cluster's roles: the owner of every database, two testers, and a role
// that may connect but was never granted the host's use.
inline constexpr const char *kOwnerRole = "zovdq_owner";
inline constexpr const char *kRoleA = "zovdq_a";
inline constexpr const char *kRoleB = "zovdq_b";
inline constexpr const char *kRoleC = "zovdq_c";

// The cluster's socket folder; empty when the test run started none.
std::string clusterSocket();

// conninfo of a database as a role, on the test run's cluster or another.
std::string conninfo(const std::string &database, const std::string &role,
                     const std::string &socket = clusterSocket());

// A session of its own, for what a test does beside the library.
class PgSession {
  public:
    PgSession(const std::string &database, const std::string &role,
              const std::string &socket = clusterSocket());
    ~PgSession();
    PgSession(const PgSession &) = delete;
    PgSession &operator=(const PgSession &) = delete;
    bool ok() const;
    // Runs SQL with text parameters; the first column of each row, or the
    // error's SQLSTATE prefixed with "ERROR " when it fails.
    std::vector<std::string> query(const std::string &sql,
                                   const std::vector<std::string> &params = {});
    // The first column of the first row (or the error).
    std::string value(const std::string &sql, const std::vector<std::string> &params = {});
    PGconn *get() const { return conn_; }

  private:
    PGconn *conn_;
};

// Makes a new database owned by kOwnerRole: a copy of the set-up template
// (the schema, both testers granted) or, without schema, an empty one.
std::string createDatabase(bool withSchema = true);
void dropDatabase(const std::string &name);
