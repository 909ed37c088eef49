// connection.h: one libpq connection to a PostgreSQL host, with
// parameterized statements and the host's errors as the library's statuses.
#pragma once

#include "zovdq/status.h"

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zovdq {

// A statement's parameters: texts and numbers as text, bytes as binary bytea.
class PgParams {
  public:
    PgParams &text(std::string_view value);
    PgParams &number(long long value);
    PgParams &flag(bool value) { return text(value ? "t" : "f"); }
    PgParams &bytes(std::string_view value);
    PgParams &null();

    int count() const { return static_cast<int>(storage_.size()); }
    const char *const *values() const;
    const int *lengths() const { return lengths_.data(); }
    const int *formats() const { return formats_.data(); }

  private:
    std::vector<std::string> storage_;
    std::vector<bool> isNull_;
    mutable std::vector<const char *> values_;
    std::vector<int> lengths_, formats_;
};

// A result, read in binary: the columns a statement returns by position.
class PgResult {
  public:
    PgResult() = default;
    explicit PgResult(PGresult *res) : res_(res, PQclear) {}
    PGresult *get() const { return res_.get(); }
    int rows() const { return res_ ? PQntuples(res_.get()) : 0; }
    bool isNull(int column, int row = 0) const;
    int16_t int16(int column, int row = 0) const;
    int32_t int32(int column, int row = 0) const;
    int64_t int64(int column, int row = 0) const;
    bool boolean(int column, int row = 0) const;
    std::string bytes(int column, int row = 0) const; // bytea or text

  private:
    std::shared_ptr<PGresult> res_;
};

class PgConnection {
  public:
    // host: the system name, for messages.
    PgConnection(std::string conninfo, std::string host);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects when there is no connection or it was lost: rc CONNECTION_LOST
    // when the host cannot be reached.
    Status connect();
    bool connected() const;
    // Drops the connection, so that the next connect makes a new one.
    void drop();
    PGconn *get() const { return conn_; }
    const std::string &host() const { return host_; }

    // Runs one statement (a name given: prepared once per connection) and
    // returns its result in binary; `what` says what it was doing, for the
    // message of a failure.
    Status run(const char *sql, const PgParams &params, PgResult &out, const char *what,
               const char *name = nullptr);
    // Begins a transaction and runs a prepared statement in it, in one round
    // trip (a pipeline); the transaction stays open for the caller to end.
    Status runBegun(const char *sql, const PgParams &params, PgResult &out, const char *what,
                    const char *name);
    // Runs statements without parameters (text results).
    Status exec(const char *sql, const char *what);
    // The status for a failed result: the connection lost (CONNECTION_LOST),
    // no right to the schema (NOT_AUTHORIZED), a lock waited on too long
    // (STORE_BUSY) or any other error of the host (STORE_ERROR).
    Status failure(const PGresult *res, const char *what) const;

  private:
    // Prepares a statement under its name once per connection.
    Status prepare(const char *sql, const char *name, const char *what);

    std::string conninfo_, host_;
    PGconn *conn_ = nullptr;
    std::vector<std::string> prepared_; // names prepared on this connection
};

} // namespace zovdq
